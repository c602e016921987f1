#!/usr/bin/env python3
"""Times of the report viewer page in headless Chromium (no virtual time):
rendering a report of the largest size, sorting its process table, comparing
it with a second one of the same size one call later, and a crafted file far
larger than any report. Figures come from performance.now() inside the page,
around the page's own calls; each is the median of RUNS page loads.

    bench/viewer_page.py [RUNS]      (VANTREL_BUILD: the build tree, default build/)

Writes bench/results/viewer_page.md."""
import copy
import datetime
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
import test_kit  # noqa: F401  (the tests' helpers on the module path)
import vantrel_wine  # noqa: E402
import viewer_page as vp  # noqa: E402



def largest(report, prefix, skew):
    """The report with processes added until it is just under the largest size."""
    r = copy.deepcopy(report)
    template = r["process"]["process"]["info"][0]
    processes = r["process"]["process"]["info"] = []
    while True:
        processes.append(dict(template, name="%s-%04d.exe" % (prefix, len(processes)), cpu_usage=(len(processes) + skew) % 7))
        r["process"]["process"]["count"] = len(processes)
        if len(vantrel_wine.report_text(r)) > vp.REPORT_MAX_UNITS - 150:
            return r


SCRIPT = """
var t0 = performance.now();
VantrelViewer.showReportText(%(report)s, "bench");
var t1 = performance.now();
document.querySelector("#process-table button[data-sort=name]").click();
var t2 = performance.now();
document.querySelector("#process-table button[data-sort=cpu]").click();
var t3 = performance.now();
var t4 = t3, t5 = t3;
if (%(other)s !== null) {
  t4 = performance.now();
  VantrelViewer.showCompareBytes(new TextEncoder().encode(%(other)s), "earlier");
  t5 = performance.now();
}
""" + vp.capture("times", "[t1 - t0, t2 - t1, t3 - t2, t5 - t4].map(function (t) { return t.toFixed(1); }).join(' ')")


def measure(report_text, other_text, runs):
    rows = []
    folder = tempfile.mkdtemp(prefix="vantrel-bench-")
    path = os.path.join(folder, "page.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(vp.page_with(script=SCRIPT % {"report": vp.js_text(report_text),
                                              "other": vp.js_text(other_text) if other_text else "null"}))
    for _ in range(runs):
        page = vp.Rendered(vp.run_chromium("--dump-dom", "file://" + path).decode("utf-8"))
        rows.append([float(x) for x in page.by_id["times"].split()])
    return [statistics.median(column) for column in zip(*rows)]


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    _, report, _ = vantrel_wine.run_query()
    first = largest(report, "proc", 0)
    later = largest(report, "proc", 3)
    crafted = copy.deepcopy(report)
    template = crafted["process"]["process"]["info"][0]
    crafted["process"]["process"]["info"] = [dict(template, name="crafted-%06d.exe" % i, cpu_usage=i % 97) for i in range(140000)]
    crafted["process"]["process"]["count"] = 140000
    cases = [("largest report (%d processes, %d units), compared with one a call later" % (len(first["process"]["process"]["info"]), len(vantrel_wine.report_text(first))),
              vantrel_wine.report_text(first), vantrel_wine.report_text(later)),
             ("crafted file (140000 processes, %d units)" % len(vantrel_wine.report_text(crafted)), vantrel_wine.report_text(crafted), None)]
    lines = ["# The report viewer page in headless Chromium", "",
             "Measured %s UTC on %d cores, load average %s, commit %s, by `bench/viewer_page.py %d`." % (
                 datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M"), os.cpu_count(),
                 " ".join("%.2f" % x for x in os.getloadavg()),
                 subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=HERE, stdout=subprocess.PIPE, text=True).stdout.strip(), runs),
             "", "Median of %d page loads, milliseconds of the page's own calls (performance.now()); layout and painting come after." % runs, "",
             "| input | render | sort by name | sort by CPU | compare |", "|---|---|---|---|---|"]
    for label, text, other in cases:
        render, by_name, by_cpu, compared = measure(text, other, runs)
        lines.append("| %s | %.1f | %.1f | %.1f | %s |" % (label, render, by_name, by_cpu, "%.1f" % compared if other else ""))
    out = os.path.join(HERE, "results", "viewer_page.md")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
