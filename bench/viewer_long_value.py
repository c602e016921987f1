#!/usr/bin/env python3
"""What one long value costs the report viewer page in headless Chromium: a
real report, the same report with a 400,000-character computer name, and
with a 400,000-character process name, each shown and laid out (the page's
own call and the layout it forces, performance.now() inside the page), in
turn within one page load, RUNS rounds; the figures are the medians and the
ratios to the plain report within the same run.

    bench/viewer_long_value.py [RUNS]      (VANTREL_BUILD: the build tree, default build/)

Writes bench/results/viewer_long_value.md."""
import copy
import datetime
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
import test_kit  # noqa: F401  (the tests' helpers on the module path)
import vantrel_wine  # noqa: E402
import viewer_page as vp  # noqa: E402

LENGTH = 400000

SCRIPT = """
var texts = %(texts)s, rounds = %(runs)d, times = texts.map(function () { return []; });
function shown(text) {
  var t0 = performance.now();
  VantrelViewer.showReportText(text, "bench");
  document.body.offsetHeight;   // the layout the page's new content needs
  return performance.now() - t0;
}
for (var r = 0; r < rounds; r++) texts.forEach(function (text, i) { times[i].push(shown(text)); });
function median(a) { a = a.slice().sort(function (x, y) { return x - y; }); return a[Math.floor(a.length / 2)]; }
""" + vp.capture("times", "times.map(median).map(function (t) { return t.toFixed(1); }).join(' ')")


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 7
    _, report, _ = vantrel_wine.run_query()
    computer = copy.deepcopy(report)
    computer["system"]["name"]["computerName"] = "A" * LENGTH
    process = copy.deepcopy(report)
    process["process"]["process"]["info"][0]["name"] = "A" * LENGTH + ".exe"
    cases = [("plain report (%d processes)" % len(report["process"]["process"]["info"]), report),
             ("computer name of %d characters" % LENGTH, computer),
             ("process name of %d characters" % (LENGTH + 4), process)]
    texts = [vantrel_wine.report_text(r) for _, r in cases]
    folder = tempfile.mkdtemp(prefix="vantrel-bench-")
    path = os.path.join(folder, "page.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(vp.page_with(script=SCRIPT % {"texts": vp.js_text(texts), "runs": runs}))
    page = vp.Rendered(vp.run_chromium("--dump-dom", "file://" + path).decode("utf-8"))
    if not page.by_id["times"]:
        raise SystemExit("the page gave no times: %s" % page.by_id["message"])
    times = [float(x) for x in page.by_id["times"].split()]
    lines = ["# One long value in the report viewer page (headless Chromium)", "",
             "Measured %s UTC on %d cores, load average %s, commit %s, by `bench/viewer_long_value.py %d`." % (
                 datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M"), os.cpu_count(),
                 " ".join("%.2f" % x for x in os.getloadavg()),
                 subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=HERE, stdout=subprocess.PIPE, text=True).stdout.strip(), runs),
             "", "Median of %d rounds in one page load, milliseconds of `showReportText` and the layout it forces "
                 "(`document.body.offsetHeight`); the ratio is to the plain report of the same run." % runs, "",
             "| report | shown and laid out (ms) | ratio to the plain report |", "|---|---|---|"]
    for (label, _), t in zip(cases, times):
        lines.append("| %s | %.1f | %.2f |" % (label, t, t / times[0]))
    out = os.path.join(HERE, "results", "viewer_long_value.md")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
