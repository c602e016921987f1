#!/usr/bin/env python3
"""The viewer's survey of many reports in headless Chromium (no virtual
time), at a fleet's size: folders of 1,000, 5,000 and 10,000 reports of real
size chosen through the page's folder picker, read and shown, in one run.
The reports are made from one real report of the DLL under Wine: machines
of 4 reports each (report-1.json .. report-4.json, as --save-each writes
them, beside a log of the four calls), a few hundred processes each, names
and figures varied. Times come from performance.now() inside the page (the
survey's own timings; a sort or a filter until the next frame is drawn);
"longest task" is the longest task the browser's long-task observer saw
(how long the page did not answer at worst), while the files were read (from
the page being told of the chosen folder) and while the table was sorted and
filtered; the browser's own task of taking the chosen folder, which ends as
the page is told, is given apart, with the time the page's handler took; the page's memory is the JS heap
after a garbage collection, from the debugging pipe. Each figure is the
median of RUNS page loads; the ratios are to 1,000 reports.

    bench/viewer_survey.py [RUNS] [SIZES]   (SIZES: comma-separated report counts, default 1000,5000,10000;
                                             VANTREL_BUILD: the build tree, default build/)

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
import test_kit  # noqa: F401  (the tests' helpers on the module path)
import vantrel_wine  # noqa: E402
import viewer_page as vp  # noqa: E402

REPORTS_EACH = 4
SIZES = (1000, 5000, 10000)
WINDOWS = ["Windows 7 Service Pack 1", "Windows 10 Pro", "Windows 11 Pro", "Windows XP Service Pack 3", "Windows 8.1 Pro"]
ADAPTERS = ["Intel(R) UHD Graphics 620", "NVIDIA GeForce GTX 1050", "AMD Radeon RX 580", "Microsoft Basic Display Adapter"]
PROGRAMS = ["chrome.exe", "msedge.exe", "OUTLOOK.EXE", "WINWORD.EXE", "Teams.exe", "OneDrive.exe", "AcroRd32.exe",
            "\u4f1a\u8a08\u30bd\u30d5\u30c8.exe", "SearchIndexer.exe", "MsMpEng.exe", "spoolsv.exe", "RuntimeBroker.exe"]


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


def make_folder(report, log_block, folder, machines):
    rng = random.Random(7)
    sizes = []
    stamp = log_block.split("\r\n", 1)[0]
    for m in range(machines):
        where = os.path.join(folder, "pc-%04d" % m)
        os.makedirs(where)
        blocks = []
        for k in range(1, REPORTS_EACH + 1):
            text = vantrel_wine.report_text(variant(report, rng, m, k))
            sizes.append(len(text))
            with open(os.path.join(where, "report-%d.json" % k), "w", encoding="utf-8") as f:
                f.write(text)
            day = "%02d" % (k * 7)
            blocks.append(log_block.replace(stamp, stamp[:8] + day + stamp[10:], 1))
        with open(os.path.join(where, vantrel_wine.LOG_NAME), "w", encoding="latin-1", newline="") as f:
            f.write("".join(blocks))
    return sizes


# Every long task the browser saw, and when the page was told of the chosen
# folder (the browser's own task of taking it ends there) and when its
# handler returned.
WATCH = """(function () { window.benchTasks = [];
  new PerformanceObserver(function (list) { list.getEntries().forEach(function (e) { window.benchTasks.push([e.startTime, e.duration]); }); })
    .observe({ entryTypes: ['longtask'] });
  document.getElementById('open-folder').addEventListener('change', function () { window.benchTold = performance.now(); }, true);
  document.addEventListener('change', function () { window.benchHandled = performance.now(); });
})()"""
# The longest task that began after `since` (ms), and the tasks seen so far forgotten.
LONGEST = """new Promise(function (done) { setTimeout(function () {
  var l = 0; window.benchTasks.forEach(function (t) { if (t[0] >= %s) l = Math.max(l, t[1]); });
  done(l); }, 200); })"""
PICKING = """new Promise(function (done) { setTimeout(function () {
  var l = 0; window.benchTasks.forEach(function (t) { if (t[0] < window.benchTold) l = Math.max(l, t[1]); });
  done([l, window.benchHandled - window.benchTold]); }, 200); })"""

# A step timed until the next frame is drawn after it.
STEP = """new Promise(function (done) {
  var t0 = performance.now();
  (%s)();
  requestAnimationFrame(function () { setTimeout(function () { done(performance.now() - t0); }, 0); });
})"""
FILTER = STEP % "function () { var f = document.getElementById('survey-find'); f.value = 'needle-not-there'; f.dispatchEvent(new Event('input')); }"
CLEAR = STEP % "function () { var f = document.getElementById('survey-find'); f.value = ''; f.dispatchEvent(new Event('input')); }"
SORT = STEP % "function () { document.querySelector('#survey-table th button[data-sort=\"processes\"]').click(); }"


def measure(folder, runs, count):
    results = []
    for _ in range(runs):
        with vp.PageSession(vp.VIEWER) as page:
            page.call("Emulation.setDeviceMetricsOverride", width=1920, height=1080, deviceScaleFactor=1, mobile=False)
            page.evaluate(WATCH)
            page.choose_files("#open-folder", [folder])
            page.wait("VantrelViewer.surveyDone()", limit=3000)
            timings = page.evaluate("VantrelViewer.surveyTimings()")
            reading_task = page.evaluate(LONGEST % "window.benchTold")
            picking, handler = page.evaluate(PICKING)
            steps_from = page.evaluate("performance.now()")
            rows = page.evaluate("VantrelViewer.surveyTableRows().length - 1")
            assert rows == count, rows
            drawn = page.evaluate("document.querySelectorAll('#survey-table tbody tr[data-id]').length")
            filtered, cleared, sorted_ = page.evaluate(FILTER), page.evaluate(CLEAR), page.evaluate(SORT)
            assert page.evaluate("VantrelViewer.surveyTableRows().length - 1") == count
            step_task = page.evaluate(LONGEST % steps_from)
            page.call("HeapProfiler.collectGarbage")
            heap = page.call("Runtime.getHeapUsage")["usedSize"]
            results.append([timings["firstRow"], timings["wholeTable"], reading_task, filtered, cleared, sorted_, step_task, heap / 1048576, drawn, picking, handler])
    return [statistics.median(c) for c in zip(*results)]


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    sizes = tuple(int(n) for n in sys.argv[2].split(",")) if len(sys.argv) > 2 else SIZES
    workdir = tempfile.mkdtemp(prefix="vantrel-bench-survey-")
    figures, described = {}, []
    try:
        _, report, _ = vantrel_wine.run_query(cwd=workdir)
        with open(os.path.join(workdir, vantrel_wine.LOG_NAME), "rb") as f:
            log_block = f.read().decode("latin-1")
        for count in sizes:
            folder = os.path.join(workdir, "reports-%d" % count)
            lengths = make_folder(report, log_block, folder, count // REPORTS_EACH)
            total = sum(os.path.getsize(os.path.join(t, n)) for t, _, ns in os.walk(folder) for n in ns)
            described.append("%d reports (%d machines of %d, each folder with its log), %d to %d characters each, %.1f MB in all" % (
                len(lengths), count // REPORTS_EACH, REPORTS_EACH, min(lengths), max(lengths), total / 1048576))
            figures[count] = measure(folder, runs, count)
            shutil.rmtree(folder, ignore_errors=True)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    base = sizes[0]
    names = ["time to the first row (ms)", "time to the whole table: read, logs paired, shown (ms)", "longest task while reading (ms)",
             "filter over every name (no match), table shown (ms)", "filter cleared, table shown (ms)", "sort by processes, table shown (ms)",
             "longest task while filtering and sorting (ms)", "page's JS heap after garbage collection (MB)", "report rows drawn on the page",
             "the browser's own task of taking the chosen folder, before the page is told (ms)",
             "the page's handler of the chosen folder (ms)"]
    lines = ["# The viewer's survey of many reports in headless Chromium", "",
             "Measured %s UTC on %d cores, load average %s, commit %s, by `bench/viewer_survey.py %d`, the page at 1920 x 1080." % (
                 datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M"), os.cpu_count(),
                 " ".join("%.2f" % x for x in os.getloadavg()),
                 subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=HERE, stdout=subprocess.PIPE, text=True).stdout.strip(), runs),
             ""] + ["- " + d + "." for d in described] + [
             "", "Each folder chosen as one folder; median of %d page loads; in brackets the ratio to %d reports." % (runs, base), "",
             "| figure | " + " | ".join("%d reports" % n for n in sizes) + " |", "|---|" + "---|" * len(sizes)]
    for i, name in enumerate(names):
        cells = []
        for n in sizes:
            v = figures[n][i]
            ratio = " (%.1f\u00d7)" % (v / figures[base][i]) if figures[base][i] else ""
            cells.append(("%.1f" if i == 7 else "%.0f") % v + ("" if n == base else ratio))
        lines.append("| %s | %s |" % (name, " | ".join(cells)))
    # The shape check of a million processes that all differ, against a whole report as long (bench/shape_million.js).
    node = shutil.which("node") or shutil.which("nodejs")
    million = json.loads(subprocess.run([node, os.path.join(HERE, "shape_million.js"), str(runs)], stdout=subprocess.PIPE,
                                        check=True, timeout=1800, text=True).stdout)
    lines += ["", "A file of a million processes, each with three differences from a report (%d differences in all, %d notes kept), "
              "against a whole report as long (%d characters), read and checked in Node (`bench/shape_million.js %d`):" % (
                  million["differing"]["differences"], million["differing"]["notes"], million["whole"]["characters"], runs), "",
              "| figure | whole report | a million differences |", "|---|---|---|",
              "| JSON read (ms) | %.0f | %.0f |" % (million["whole"]["read"], million["differing"]["read"]),
              "| shape check (ms) | %.0f | %.0f |" % (million["whole"]["check"], million["differing"]["check"])]
    out = os.path.join(HERE, "results", "viewer_survey.md")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
