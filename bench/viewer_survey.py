#!/usr/bin/env python3
"""The viewer's survey of many reports in headless Chromium (no virtual
time): a folder of 1,000 reports of real size chosen through the page's
folder picker, read and shown. The reports are made from one real report of
the DLL under Wine: 250 machines of 4 reports each (report-1.json ..
report-4.json, as --save-each writes them, beside a log of the four calls),
a few hundred processes each, names and figures varied. Times come from
performance.now() inside the page (the survey's own timings); the page's
memory is the JS heap after a garbage collection, from the debugging pipe;
"longest gap" is the longest wait of a 10 ms timer while the files were read
(how long the page did not answer at worst). Each figure is the median of
RUNS page loads.

    bench/viewer_survey.py [RUNS]      (VANTREL_BUILD: the build tree, default build/)

Writes bench/results/viewer_survey.md."""
import datetime
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "integration"))
import vantrel_wine  # noqa: E402
import viewer_page as vp  # noqa: E402

MACHINES, REPORTS_EACH = 250, 4
WINDOWS = ["Windows 7 Service Pack 1", "Windows 10 Pro", "Windows 11 Pro", "Windows XP Service Pack 3", "Windows 8.1 Pro"]
ADAPTERS = ["Intel(R) UHD Graphics 620", "NVIDIA GeForce GTX 1050", "AMD Radeon RX 580", "Microsoft Basic Display Adapter"]
PROGRAMS = ["chrome.exe", "msedge.exe", "OUTLOOK.EXE", "WINWORD.EXE", "Teams.exe", "OneDrive.exe", "AcroRd32.exe",
            "\u4f1a\u8a08\u30bd\u30d5\u30c8.exe", "SearchIndexer.exe", "MsMpEng.exe", "spoolsv.exe", "RuntimeBroker.exe"]


def text_of(report):
    return json.dumps(report, indent="\t", ensure_ascii=False)


def variant(report, rng, machine, call):
    """One machine's report: its own name, Windows, adapters and a few hundred processes."""
    r = json.loads(json.dumps(report))
    r["system"]["name"]["computerName"] = "PC-%04d" % machine
    r["system"]["name"]["userName"] = "user%04d" % machine
    r["system"]["os"]["osVersion"] = WINDOWS[machine % len(WINDOWS)]
    r["media"]["displayCard"]["info"] = [{"name": ADAPTERS[machine % len(ADAPTERS)]}]
    r["media"]["displayCard"]["count"] = 1
    template = r["process"]["process"]["info"][0]
    count = 200 + (machine * 7 + call) % 200
    r["process"]["process"]["info"] = [dict(template, name=(PROGRAMS[i % len(PROGRAMS)] if i % 3 else "svc-%d-%d.exe" % (machine, i)),
                                            cpu_usage=rng.randrange(0, 30), mem="%.2f MB" % rng.uniform(1, 900))
                                       for i in range(count)]
    r["process"]["process"]["count"] = count
    r["process"]["phyMemUsage"] = rng.randrange(10, 99)
    for disk in r["coreDevice"]["disk"]["info"]:
        disk["dwFreeCLusters"] = rng.randrange(0, disk["dwTotalCluster"])
        disk["qwFreeBytes"] = "%.2f GB" % (disk["dwFreeCLusters"] * disk["dwSectPerClust"] * disk["dwBytesPerSect"] / 1073741824)
    return r


def make_folder(report, log_block, folder):
    rng = random.Random(7)
    sizes = []
    stamp = log_block.split("\r\n", 1)[0]
    for m in range(MACHINES):
        where = os.path.join(folder, "pc-%04d" % m)
        os.makedirs(where)
        blocks = []
        for k in range(1, REPORTS_EACH + 1):
            text = text_of(variant(report, rng, m, k))
            sizes.append(len(text))
            with open(os.path.join(where, "report-%d.json" % k), "w", encoding="utf-8") as f:
                f.write(text)
            day = "%02d" % (k * 7)
            blocks.append(log_block.replace(stamp, stamp[:8] + day + stamp[10:], 1))
        with open(os.path.join(where, vantrel_wine.LOG_NAME), "w", encoding="latin-1", newline="") as f:
            f.write("".join(blocks))
    return sizes


WATCH = """(function () { window.benchGap = 0; var last = performance.now();
  window.benchTimer = setInterval(function () { var now = performance.now(); window.benchGap = Math.max(window.benchGap, now - last - 10); last = now; }, 10);
})()"""

# Each step timed until the page has shown its whole table again.
FILTER_AND_SORT = """new Promise(function (done) {
  function settled(then) { (function look() { if (VantrelViewer.surveyDone()) then(); else setTimeout(look, 0); })(); }
  var f = document.getElementById('survey-find'), t0 = performance.now(), t1, t2;
  f.value = 'needle-not-there'; f.dispatchEvent(new Event('input'));
  settled(function () {
    t1 = performance.now();
    f.value = ''; f.dispatchEvent(new Event('input'));
    settled(function () {
      t2 = performance.now();
      document.querySelector('#survey-table th button[data-sort="processes"]').click();
      settled(function () { done([t1 - t0, performance.now() - t2]); });
    });
  });
})"""


def measure(folder, runs):
    results = []
    for _ in range(runs):
        with vp.PageSession(vp.VIEWER) as page:
            page.evaluate(WATCH)
            page.choose_files("#open-folder", [folder])
            page.wait("VantrelViewer.surveyDone()", limit=1200)
            timings = page.evaluate("VantrelViewer.surveyTimings()")
            gap = page.evaluate("clearInterval(window.benchTimer), window.benchGap")
            rows = page.evaluate("document.querySelectorAll('#survey-table tbody tr[data-id]').length")
            assert rows == MACHINES * REPORTS_EACH, rows
            filtered, sorted_ = page.evaluate(FILTER_AND_SORT)
            page.call("HeapProfiler.collectGarbage")
            heap = page.call("Runtime.getHeapUsage")["usedSize"]
            results.append([timings["firstRow"], timings["wholeTable"], gap, filtered, sorted_, heap / 1048576])
    return [statistics.median(c) for c in zip(*results)]


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    workdir = tempfile.mkdtemp(prefix="vantrel-bench-survey-")
    try:
        _, report, _ = vantrel_wine.run_query(cwd=workdir)
        with open(os.path.join(workdir, vantrel_wine.LOG_NAME), "rb") as f:
            log_block = f.read().decode("latin-1")
        folder = os.path.join(workdir, "reports")
        sizes = make_folder(report, log_block, folder)
        total = sum(os.path.getsize(os.path.join(t, n)) for t, _, ns in os.walk(folder) for n in ns)
        first, whole, gap, filtered, sorted_, heap = measure(folder, runs)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    lines = ["# The viewer's survey of many reports in headless Chromium", "",
             "Measured %s UTC on %d cores, load average %s, commit %s, by `bench/viewer_survey.py %d`." % (
                 datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M"), os.cpu_count(),
                 " ".join("%.2f" % x for x in os.getloadavg()),
                 subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=HERE, stdout=subprocess.PIPE, text=True).stdout.strip(), runs),
             "",
             "%d reports (%d machines of %d, each folder with its log), %d to %d characters each, %.1f MB in all, "
             "chosen as one folder. Median of %d page loads." % (len(sizes), MACHINES, REPORTS_EACH, min(sizes), max(sizes), total / 1048576, runs),
             "", "| figure | value |", "|---|---|",
             "| time to the first row | %.0f ms |" % first,
             "| time to the whole table (read, logs paired, shown) | %.0f ms |" % whole,
             "| longest gap of a 10 ms timer while reading | %.0f ms |" % gap,
             "| filter over every name (no match), table shown again | %.0f ms |" % filtered,
             "| sort by processes, whole table shown again | %.0f ms |" % sorted_,
             "| page's JS heap after garbage collection | %.1f MB |" % heap]
    out = os.path.join(HERE, "results", "viewer_survey.md")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
