"""Medians of the per-stage figures of a diagnostic log, for bench/report.sh.

usage: report_stages.py LOG STATS [SKIP]
LOG is device_log_debug.txt, STATS the --stats lines of vantrel-query.exe;
the first SKIP blocks (warm-up: the first call also fills the host facts)
are left out. Prints one line of JSON."""
import json
import re
import statistics
import sys

STAGE = re.compile(r"^(?:\[ERROR\] ?|\[Warning\] )?(\w+?)(?: fail| Timeout)?,? cost : (-?\d+) ms$")
TOTAL = re.compile(r"^Return, all cost : (-?\d+) ms$")
PEAK = re.compile(r"peak=(\d+)")


def main(log_path, stats_path, skip):
    with open(log_path, "rb") as f:
        blocks = f.read().decode("latin-1").replace("\r\n", "\n").strip("\n").split("\n\n")[skip:]
    stages = {}
    totals = []
    for block in blocks:
        for line in block.split("\n"):
            m = STAGE.match(line)
            if m and not line.startswith("Create"):
                stages.setdefault(m.group(1), []).append(int(m.group(2)))
            m = TOTAL.match(line)
            if m:
                totals.append(int(m.group(1)))
    with open(stats_path) as f:
        peaks = [int(m.group(1)) for m in PEAK.finditer(f.read())]
    print(json.dumps({
        "calls": len(totals),
        "stages": {k: statistics.median(v) for k, v in stages.items()},
        "beyond_pause": statistics.median(totals) - 1000,
        "total": statistics.median(totals),
        "peak_working_set": max(peaks) if peaks else 0,
    }))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 0)
