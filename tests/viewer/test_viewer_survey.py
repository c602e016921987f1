"""The viewer's survey of many reports in headless Chromium: a folder of real
reports of the DLL under Wine (one run with a PulseAudio daemon of the
test's own, a --save-each run, a page written by --html, a redacted run and
edited copies that make the machines different), chosen through the page's
folder picker; sorted, filtered, grouped, one report opened and back, two
compared, the survey and the tables taken away."""
import base64
import json
import os
import shutil
import tempfile
import unittest

import test_media
import test_net
import vantrel_wine
import viewer_page as vp


def run_in(folder, args=(), env=None):
    """vantrel-query.exe run in `folder` as `vantrel-query.exe ARGS > report.json`."""
    os.makedirs(folder, exist_ok=True)
    text, report, _ = vantrel_wine.run_query(list(args), cwd=folder, env=env)
    with open(os.path.join(folder, "report.json"), "w", encoding="utf-8", newline="") as out:
        out.write(text + "\n")
    return text, report


def edited(report, name, change=None):
    copy = json.loads(json.dumps(report))
    copy["system"]["name"]["computerName"] = name
    if change:
        change(copy)
    return copy


def needle(report):
    report["system"]["os"]["osVersion"] = "Windows XP Service Pack 3"
    info = report["process"]["process"]["info"]
    info.append(dict(info[0], name="Needle-Service.exe"))
    report["process"]["process"]["count"] = len(info)


def hostile(report):
    for i, name in enumerate(vp.HOSTILE_NAMES):
        report["process"]["process"]["info"][i]["name"] = name


SURVEYED = "VantrelViewer.surveyDone()"
SHOWN = "document.getElementById('survey-view').hidden && document.getElementById('os-name') !== null"
BACK = "!document.getElementById('survey-view').hidden"


def rows_of(page):
    """The shown rows of the survey table: each its cells' text (the file's
    cell: its name only), then what it says of the machine's reports."""
    return json.loads(page.evaluate("""JSON.stringify(Array.prototype.map.call(document.querySelectorAll('#survey-table tbody tr[data-id]'),
        function (tr) { var rank = tr.querySelector('.machine-rank');
          return Array.prototype.map.call(tr.cells, function (td, i) { return i === 1 ? td.querySelector('button.open').textContent : td.textContent; })
            .concat([rank ? rank.textContent : '']); }))"""))


def group_counts(page):
    return json.loads(page.evaluate("""JSON.stringify(Array.prototype.map.call(document.querySelectorAll('#survey-group-counts tbody tr'),
        function (tr) { return Array.prototype.map.call(tr.cells, function (td) { return td.textContent; }); }))"""))


class Survey(vp.ViewerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        test_media.require_pulseaudio(unittest.TestCase())
        cls.folder = tempfile.mkdtemp(prefix="vantrel-survey-")
        f = cls.folder
        _, cls.plain = run_in(os.path.join(f, "office", "pc-01"))
        with open(os.path.join(f, "office", "pc-01", "report.json"), "w", encoding="utf-8") as out:
            out.write(vantrel_wine.report_text(edited(cls.plain, "PC-01")))
        daemon = test_media.PulseDaemon(os.path.join(f, "pulse-home"))
        os.mkdir(daemon.folder)
        try:
            daemon.start()
            with vantrel_wine.OwnPrefix() as prefix:
                _, cls.with_sound, _ = vantrel_wine.run_query(env=dict(prefix.env, PULSE_SERVER=daemon.server()))
        finally:
            daemon.stop()
        shutil.rmtree(daemon.folder, ignore_errors=True)
        os.makedirs(os.path.join(f, "office", "sound"))
        with open(os.path.join(f, "office", "sound", "report.json"), "wb") as out:
            out.write(b"\xff\xfe" + vantrel_wine.report_text(edited(cls.with_sound, "SOUND-PC")).encode("utf-16-le"))
        run_in(os.path.join(f, "sent"), ["--html", "sent.html"])
        os.remove(os.path.join(f, "sent", vantrel_wine.LOG_NAME))
        os.remove(os.path.join(f, "sent", "report.json"))
        run_in(os.path.join(f, "weeks"), ["--save-each", ".", "--repeat", "3"])
        run_in(os.path.join(f, "private"), ["--redact"])
        os.makedirs(os.path.join(f, "edited"))
        for name, computer, change in (("needle", "NEEDLE-PC", needle), ("hostile", vp.HOSTILE_NAMES[0], hostile)):
            with open(os.path.join(f, "edited", name + ".json"), "w", encoding="utf-8") as out:
                out.write(vantrel_wine.report_text(edited(cls.plain, computer, change)))
        with open(os.path.join(f, "edited", "notes.txt"), "w") as out:
            out.write("nothing but notes\n")
        with open(os.path.join(f, "edited", "cut.json"), "w") as out:
            out.write(vantrel_wine.report_text(cls.plain)[:700])
        # Files that cost only their own row: one over the size bound, one crafted far longer than any report.
        cls.extra = tempfile.mkdtemp(prefix="vantrel-survey-extra-")
        with open(os.path.join(cls.extra, "huge.json"), "wb") as out:
            out.write(b"{" + b" " * (17 * 1024 * 1024) + b"}")
        crafted = json.loads(json.dumps(cls.plain))
        template = crafted["process"]["process"]["info"][0]
        crafted["process"]["process"]["info"] = [dict(template, name="crafted-%06d.exe" % i) for i in range(120000)]
        crafted["process"]["process"]["count"] = 120000
        with open(os.path.join(cls.extra, "crafted.json"), "w", encoding="utf-8") as out:
            out.write(vantrel_wine.report_text(crafted))
        for top, _, names in os.walk(f):
            for name in names:
                if name.endswith((".exe", ".dll")):
                    os.remove(os.path.join(top, name))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)
        shutil.rmtree(cls.extra, ignore_errors=True)
        super().tearDownClass()

    def open_survey(self):
        page = vp.PageSession(vp.VIEWER)
        self.addCleanup(page.close)
        page.choose_files("#open-folder", [self.folder])
        return page, page.wait(SURVEYED)

    def test_a_folder_of_reports_one_row_each_logs_matched_others_listed(self):
        page, shown = self.open_survey()
        rows = rows_of(page)
        files = sorted(r[1] for r in rows)
        base = os.path.basename(self.folder)
        self.assertEqual(files, sorted(base + "/" + p for p in [
            "office/pc-01/report.json", "office/sound/report.json", "weeks/report-1.json", "weeks/report-2.json", "weeks/report-3.json",
            "weeks/report.json", "sent/sent.html", "private/report.json", "edited/needle.json", "edited/hostile.json"]))
        others = shown.by_id["survey-others"]
        self.assertIn("notes.txt", others)
        self.assertIn("Neither a report", others)
        self.assertIn("cut.json", others)
        self.assertIn("cut short", others)
        table = shown.by_id["survey-table"]
        self.assertIn("call 2 of 3 in %s/weeks/device_log_debug.txt, by the number in the file name" % base, table)
        self.assertIn("the page's own log element", table)
        self.assertIn("the last call in %s/weeks/device_log_debug.txt, the same report as %s/weeks/report-3.json" % (base, base), table)
        self.assertIn("the last call in %s/office/pc-01/device_log_debug.txt, the only report beside it" % base, table)
        # The machine with a sound server of its own shows its devices.
        sound = [r for r in rows if r[1].endswith("office/sound/report.json")][0]
        self.assertRegex(sound[13], r"^[1-9]\d*/[1-9]\d*$")
        self.assertEqual({r[13] for r in rows if r is not sound}, {"0/0"})
        # The --save-each run and the printed report: one machine, newest first.
        weeks = [r for r in rows if "/weeks/" in r[1]]
        self.assertEqual(weeks[0][-1], "5 reports of this machine, newest first")
        self.assertEqual([r[-1] for r in rows[rows.index(weeks[0]):][:5]][1:], ["older report %d of 5" % n for n in (2, 3, 4, 5)])
        self.assertTrue(rows[rows.index(weeks[0]) + 4][1].endswith("sent/sent.html"))
        taken = [r[4] for r in weeks]
        self.assertEqual(taken, sorted(taken, reverse=True))
        self.assertTrue(all(t for t in taken), taken)
        # The redacted report's placeholders are marked; hostile names stay text.
        self.assertIn('class="redacted"', shown.dom)
        vp.check_nothing_ran(self, shown, vp.HOSTILE_NAMES[:1])
        self.assertIn("Read 15 of 15 files: 10 reports, 3 logs, 2 not reports.", shown.by_id["survey-progress"])

    def test_sort_filter_group_open_one_and_back_compare_two_save_csv(self):
        page, _ = self.open_survey()
        page.evaluate("document.querySelector('#survey-table th button[data-sort=\"processes\"]').click()")
        page.evaluate("document.querySelector('#survey-table th button[data-sort=\"processes\"]').click()")
        page.evaluate("document.getElementById('survey-machines').click()")   # every row by itself
        page.wait(SURVEYED)
        shown = rows_of(page)
        counts = [int(r[15]) for r in shown]
        self.assertEqual(counts, sorted(counts, reverse=True))
        # The edited copy with one more (another run under Wine may have more processes than the copied one).
        self.assertEqual([int(r[15]) for r in shown if r[2] == "NEEDLE-PC"], [len(self.plain["process"]["process"]["info"]) + 1])
        # The filter keeps the machine holding the name and says where.
        page.evaluate("var f = document.getElementById('survey-find'); f.value = 'needle-serv'; f.dispatchEvent(new Event('input'))")
        found = page.wait(SURVEYED)
        self.assertEqual(len(rows_of(page)), 1)
        self.assertIn("NEEDLE-PC", found.by_id["survey-table"])
        self.assertIn("process \u201cNeedle-Service.exe\u201d", found.by_id["survey-table"])
        self.assertIn("1 reports of 1 machines hold it.", found.by_id["survey-find-count"])
        # Open it; the way back keeps the filter and the sort.
        page.evaluate("document.querySelector('#survey-table tbody tr[data-id] button.open').click()")
        one = page.wait(SHOWN)
        self.assertIn("Windows XP Service Pack 3", one.by_id["os-name"])
        self.assertIn("Needle-Service.exe", one.by_id["process-table"])
        page.evaluate("document.getElementById('survey-back').click()")
        back = page.wait(BACK)
        self.assertIn("NEEDLE-PC", back.by_id["survey-table"])
        self.assertEqual(page.evaluate("document.querySelectorAll('#survey-table tbody tr[data-id]').length"), 1)
        self.assertEqual(page.evaluate("document.getElementById('survey-find').value"), "needle-serv")
        self.assertEqual(page.evaluate("document.querySelector('#survey-table th button.active').getAttribute('data-sort') + ' ' + "
                                       "document.querySelector('#survey-table th button.active').getAttribute('aria-sort')"), "processes descending")
        # Group by Windows name, with counts.
        page.evaluate("var f = document.getElementById('survey-find'); f.value = ''; f.dispatchEvent(new Event('input'))")
        page.evaluate("var g = document.getElementById('survey-group'); g.value = 'windows'; g.dispatchEvent(new Event('change'))")
        page.wait(SURVEYED)
        # Reports and machines: PC-01, SOUND-PC, the Wine machine (5 reports), the redacted one, the hostile copy.
        self.assertEqual(group_counts(page), [[self.plain["system"]["os"]["osVersion"].strip(), "9", "5"], ["Windows XP Service Pack 3", "1", "1"]])
        # Two reports of the weeks folder compared: the newer shown against the older.
        page.evaluate("""Array.prototype.forEach.call(document.querySelectorAll('#survey-table tbody tr[data-id]'), function (tr) {
            if (/weeks\\/report-[12]\\.json/.test(tr.cells[1].textContent)) tr.querySelector('input[type=checkbox]').click(); });
            document.getElementById('survey-compare').click()""")
        compared = page.wait("document.getElementById('comparison-facts') !== null")
        self.assertIn("No change in the machine and its configuration.", compared.by_id["comparison-facts"])
        self.assertIn("report-2.json", compared.by_id["sources"])
        self.assertIn("report-1.json", compared.by_id["comparison"])
        self.assertIn(" Begin detect_query", compared.by_id["log-text"])
        # The survey as CSV and the tables keyed by report.
        page.evaluate("document.getElementById('survey-back').click()")
        page.wait(SURVEYED)
        survey = json.loads(page.evaluate("JSON.stringify(VantrelViewer.surveyTableRows())"))
        self.assertEqual(len(survey), 11)
        # Still grouped by Windows name: taken as shown, each row behind its group's value.
        self.assertEqual(survey[0][:4], ["Group: Windows name", "File", "Computer", "User"])
        self.assertEqual([r[:2] for r in survey[1:]], [[g, r[1]] for g, r in zip(
            [value for value, reports, _ in group_counts(page) for _ in range(int(reports))], rows_of(page))])
        tables = page.evaluate("VantrelViewer.surveyTables()")
        self.assertEqual(tables["machines"].count("\r\n"), 11)
        self.assertIn(",Needle-Service.exe,", tables["processes"])
        page.evaluate("document.getElementById('survey-make-tables').click()")
        links = page.wait("document.querySelector('#survey-tables a[data-table=\"devices\"]') !== null").by_id["survey-tables"]
        self.assertIn("machines (10 rows)", links)

    def test_a_dropped_folder_and_files_chosen_one_by_one(self):
        page = vp.PageSession(vp.VIEWER)
        self.addCleanup(page.close)
        for kind in ("dragEnter", "dragOver", "drop"):
            page.call("Input.dispatchDragEvent", type=kind, x=300, y=300,
                      data={"items": [], "files": [self.folder, self.extra], "dragOperationsMask": 1})
        dropped = page.wait(SURVEYED)
        self.assertIn("Read 17 of 17 files: 11 reports, 3 logs, 3 not reports.", dropped.by_id["survey-progress"])
        self.assertIn("huge.json", dropped.by_id["survey-others"])
        self.assertIn("17825794 bytes long, far more than any Vantrel report (refused before it was read)", dropped.by_id["survey-others"])
        crafted = [r for r in rows_of(page) if r[1].endswith("/crafted.json")][0]
        self.assertEqual(crafted[15], "120000")
        self.assertRegex(crafted[19], r"\u2026 \(\d+ characters\)$")   # a long cell is cut; its CSV keeps it whole
        whole = [r for r in json.loads(page.evaluate("JSON.stringify(VantrelViewer.surveyTableRows())")) if r[0].endswith("/crafted.json")][0]
        self.assertIn("the filter searches the first 40000", whole[18])
        # Files chosen one by one: no folder, so the numbered reports and the log stand together by name.
        weeks = os.path.join(self.folder, "weeks")
        page.choose_files("#open-files", [os.path.join(weeks, n) for n in sorted(os.listdir(weeks))])
        chosen = page.wait(SURVEYED + " && document.querySelectorAll('#survey-table tbody tr[data-id]').length === 4")
        self.assertIn("Read 5 of 5 files: 4 reports, 1 logs, 0 not reports.", chosen.by_id["survey-progress"])
        self.assertIn("call 1 of 3 in device_log_debug.txt, by the number in the file name", chosen.by_id["survey-table"])


# The table as a person sees it at a window's size: the rows fully in view
# below the header, the tallest row, text nodes laid out on more than one line
# (a cell broken inside a word), and after scrolling down and sideways the
# header's and the frozen file column's place against the scroll box.
MEASURE = """(function () {
  var box = document.getElementById('survey-scroll'), head = document.querySelector('#survey-table thead');
  function rows() { return Array.prototype.slice.call(document.querySelectorAll('#survey-table tbody tr[data-id]')); }
  var below = head.getBoundingClientRect().bottom, inView = rows().filter(function (tr) {
    var r = tr.getBoundingClientRect(); return r.top >= below - 1 && r.bottom <= Math.min(innerHeight, box.getBoundingClientRect().bottom) + 1; }).length;
  var tallest = Math.max.apply(null, rows().map(function (tr) { return tr.getBoundingClientRect().height; }));
  var broken = [];
  rows().forEach(function (tr) {
    var walk = document.createTreeWalker(tr, NodeFilter.SHOW_TEXT), t;
    while ((t = walk.nextNode())) {
      if (!t.textContent.trim()) continue;
      var range = document.createRange(); range.selectNodeContents(t);
      var tops = {}; Array.prototype.forEach.call(range.getClientRects(), function (r) { if (r.width > 0) tops[Math.round(r.top)] = 1; });
      if (Object.keys(tops).length > 1) broken.push(broken.length < 10 ? t.textContent.slice(0, 40) : '');
    }
  });
  var boxTop = box.getBoundingClientRect().top, boxLeft = box.getBoundingClientRect().left;
  box.scrollTop = 1500; box.scrollLeft = 800; box.dispatchEvent(new Event('scroll'));
  var th = head.querySelector('th:nth-child(5)').getBoundingClientRect();
  var file = document.querySelector('#survey-table tbody tr[data-id] td.col-file').getBoundingClientRect();
  var choose = document.querySelector('#survey-table tbody tr[data-id] td.choose').getBoundingClientRect();
  return JSON.stringify({ inView: inView, tallest: tallest, broken: broken, headTop: th.top - boxTop, fileLeft: file.left - boxLeft,
    chooseLeft: choose.left - boxLeft, chooseWidth: choose.width,
    drawn: rows().length, width: document.getElementById('survey-table').getBoundingClientRect().width, boxWidth: box.clientWidth });
})()"""


class SurveyAsAPersonSeesIt(vp.RealReportViewerTest):
    """60 reports of 20 machines (long file and computer names, no logs), the
    page at 1920 x 1080 and at 1280 x 800; a screenshot of each size is kept
    in VANTREL_SCREENSHOTS (default: the build's test-screenshots folder) when
    a check fails."""

    def test_rows_in_the_first_screen_one_line_each_header_and_identity_in_view(self):
        fleet = os.path.join(self.dir, "fleet")
        for m in range(20):
            for k in range(1, 4):
                folder = os.path.join(fleet, "branch-office-%02d-second-floor" % m)
                os.makedirs(folder, exist_ok=True)
                with open(os.path.join(folder, "report-of-the-week-%d-for-machine-%02d.json" % (k, m)), "w", encoding="utf-8") as out:
                    out.write(vantrel_wine.report_text(edited(self.report, "ACCOUNTING-WORKSTATION-%02d" % m)))
        shots = os.environ.get("VANTREL_SCREENSHOTS") or os.path.join(vp.BUILD, "test-screenshots")
        for width, height, least in ((1920, 1080, 20), (1280, 800, 12)):
            with self.subTest(size="%dx%d" % (width, height)):
                page = vp.PageSession(vp.VIEWER)
                self.addCleanup(page.close)
                page.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)
                page.choose_files("#open-folder", [fleet])
                page.wait(SURVEYED)
                shot = page.call("Page.captureScreenshot", format="png")["data"]
                seen = json.loads(page.evaluate(MEASURE))
                try:
                    self.assertGreaterEqual(seen["inView"], least, seen)
                    self.assertLessEqual(seen["tallest"], 2 * 16 + 8, seen)
                    self.assertEqual(seen["broken"], [], seen)
                    self.assertLessEqual(abs(seen["headTop"]), 1, seen)
                    # After scrolling sideways the choice and the file still start the rows.
                    self.assertLessEqual(abs(seen["chooseLeft"]), 1, seen)
                    self.assertLessEqual(abs(seen["fileLeft"] - seen["chooseWidth"]), 1, seen)
                    self.assertGreater(seen["width"], seen["boxWidth"], seen)   # scrolled sideways indeed
                    self.assertLess(seen["drawn"], 60, seen)                    # only the window of rows is drawn
                    # The column chooser takes a column away and gives it back, and keeps nothing outside the page.
                    heads = "Array.prototype.map.call(document.querySelectorAll('#survey-table thead th'), function (th) { return th.textContent; })"
                    toggle = "var c = document.querySelector('#survey-columns input[data-column=\"user\"]'); c.click(); "
                    without = json.loads(page.evaluate(toggle + "JSON.stringify(%s)" % heads))
                    self.assertNotIn("User", without)
                    self.assertEqual(page.evaluate("document.querySelector('#survey-table tbody tr[data-id]').cells.length"), len(without))
                    self.assertIn("User", json.loads(page.evaluate(toggle + "JSON.stringify(%s)" % heads)))
                    self.assertEqual(page.evaluate("(function () { try { return localStorage.length + sessionStorage.length + document.cookie.length; }"
                                                   " catch (e) { return 0; } })()"), 0)
                except AssertionError:
                    os.makedirs(shots, exist_ok=True)
                    with open(os.path.join(shots, "survey-%dx%d.png" % (width, height)), "wb") as f:
                        f.write(base64.b64decode(shot))
                    raise


class OneOpenChooser(vp.RealReportViewerTest):
    """The page's one chooser decides from what it got, as a drop does: a
    report and its log (in either order) are one report shown with its log;
    a third file makes a survey."""

    def test_a_report_and_its_log_are_shown_together_three_files_are_surveyed(self):
        with open(os.path.join(self.dir, "device_log_debug.txt"), "w", encoding="utf-8", newline="") as out:
            out.write(self.log)
        with open(os.path.join(self.dir, "report.json"), "w", encoding="utf-8") as out:
            out.write(self.text)
        with open(os.path.join(self.dir, "other.json"), "w", encoding="utf-8") as out:
            out.write(vantrel_wine.report_text(edited(self.report, "OTHER-PC")))
        page = vp.PageSession(vp.VIEWER)
        self.addCleanup(page.close)
        page.choose_files("#open-files", [os.path.join(self.dir, n) for n in ("device_log_debug.txt", "report.json")])
        shown = page.wait("document.getElementById('os-name') !== null && document.getElementById('log-text') !== null")
        self.assertIn("Log: device_log_debug.txt", shown.by_id["sources"])
        self.assertIn(" Begin detect_query", shown.by_id["log-text"])
        self.assertTrue(page.evaluate("document.getElementById('survey-view').hidden && !document.getElementById('compare-drop').hidden"))
        page.choose_files("#open-files", [os.path.join(self.dir, n) for n in ("device_log_debug.txt", "report.json", "other.json")])
        page.wait(SURVEYED)
        self.assertEqual(sorted(r[2] for r in rows_of(page)), sorted(["OTHER-PC", self.report["system"]["name"]["computerName"]]))
        self.assertTrue(page.evaluate("document.getElementById('compare-drop').hidden && document.getElementById('sources').hidden"))


    def test_two_reports_chosen_are_surveyed_side_by_side(self):
        paths = []
        for name in ("PC-ONE", "PC-TWO"):
            paths.append(os.path.join(self.dir, name + ".json"))
            with open(paths[-1], "w", encoding="utf-8") as out:
                out.write(vantrel_wine.report_text(edited(self.report, name)))
        page = vp.PageSession(vp.VIEWER)
        self.addCleanup(page.close)
        page.choose_files("#open-files", paths)
        page.wait(SURVEYED)
        self.assertEqual(sorted(r[2] for r in rows_of(page)), ["PC-ONE", "PC-TWO"])

class SurveyHoverTexts(vp.RealReportViewerTest):
    """A cell's hover text is its whole text with its direction overrides and
    controls as escapes, as the cell shows them: the browser draws a title as
    plain text, where an override would turn the rest of it around."""

    def test_hover_texts_hold_no_override(self):
        fleet = os.path.join(self.dir, "fleet")
        os.makedirs(fleet)
        computer = "PC-\u202Eexe.txt" + "-" * 300

        def named(r):
            r["process"]["process"]["info"][0]["name"] = "svc\u2066\u202Egnp.exe"
        for name in ("a\u202Egnp.json", "b.json"):
            with open(os.path.join(fleet, name), "w", encoding="utf-8") as out:
                out.write(vantrel_wine.report_text(edited(self.report, computer, named)))
        page = vp.PageSession(vp.VIEWER)
        self.addCleanup(page.close)
        page.choose_files("#open-folder", [fleet])
        page.wait(SURVEYED)
        page.evaluate("var f = document.getElementById('survey-find'); f.value = 'gnp'; f.dispatchEvent(new Event('input'))")
        page.wait(SURVEYED + " && document.querySelector('#survey-table td.where[title]') !== null")
        titles = json.loads(page.evaluate("JSON.stringify(Array.prototype.map.call(document.querySelectorAll('#survey-table [title]'),"
                                          " function (e) { return e.title; }))"))
        self.assertIn("PC-\\u202Eexe.txt" + "-" * 300, titles)
        self.assertIn("fleet/a\\u202Egnp.json", titles)
        self.assertTrue(any("svc\\u2066\\u202Egnp.exe" in t for t in titles), titles)
        self.assertEqual([t for t in titles if any(c in t for c in "\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069")], [])
        # The window's title, when the report is opened, as well.
        page.evaluate("document.querySelector('#survey-table button.open').click()")
        page.wait(SHOWN)
        self.assertEqual(page.evaluate("document.title"), "Vantrel report \u2014 PC-\\u202Eexe.txt" + "-" * 69)


class SurveyByKeyboard(vp.RealReportViewerTest):
    """The column chooser by keyboard alone: Tab reaches it, Enter opens it,
    Space takes a column away, Escape closes it and leaves the focus on it."""
    KEY_CODES = {"Tab": 9, "Enter": 13, " ": 32, "Escape": 27}

    def key(self, page, key, code, text=None):
        for kind in ("keyDown", "keyUp"):
            extra = {"text": text} if text and kind == "keyDown" else {}
            page.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=self.KEY_CODES[key], **extra)

    def test_the_column_chooser_by_keyboard(self):
        fleet = os.path.join(self.dir, "fleet")
        os.makedirs(fleet)
        for name in ("PC-A", "PC-B", "PC-C"):
            with open(os.path.join(fleet, name + ".json"), "w", encoding="utf-8") as out:
                out.write(vantrel_wine.report_text(edited(self.report, name)))
        page = vp.PageSession(vp.VIEWER)
        self.addCleanup(page.close)
        page.choose_files("#open-folder", [fleet])
        page.wait(SURVEYED)
        focused = "(document.activeElement.tagName + ' ' + (document.activeElement.getAttribute('data-column') || document.activeElement.textContent))"
        page.evaluate("document.activeElement.blur()")
        seen = []
        while not seen or (seen[-1] != "SUMMARY Columns" and len(seen) < 20):
            self.key(page, "Tab", "Tab")
            seen.append(page.evaluate(focused))
        self.assertEqual(seen[-1], "SUMMARY Columns", seen)
        self.key(page, "Enter", "Enter", "\r")
        self.assertTrue(page.evaluate("document.getElementById('survey-columns').open"))
        self.key(page, "Tab", "Tab")
        self.assertEqual(page.evaluate(focused), "INPUT user")
        self.key(page, " ", "Space", " ")
        heads = "Array.prototype.map.call(document.querySelectorAll('#survey-table thead th'), function (th) { return th.textContent; }).join('|')"
        self.assertNotIn("|User|", page.evaluate(heads))
        self.key(page, "Escape", "Escape")
        self.assertFalse(page.evaluate("document.getElementById('survey-columns').open"))
        self.assertEqual(page.evaluate(focused), "SUMMARY Columns")

class SurveyGroupedByAClass(vp.RealReportViewerTest):
    """Grouped by a device class whose name is hostile: the group's heading
    quotes it as every name is (cut, its direction override as an escape,
    isolated from the counts after it). A report crafted with 20,000 device
    classes adds no more than the group choice's bound of choices."""

    def test_a_long_class_name_with_an_override_is_quoted_in_the_heading(self):
        fleet = os.path.join(self.dir, "fleet")
        os.makedirs(fleet)
        name = "\u202Eevil" + "A" * 400000
        entry = lambda c: {"class": c, "desc": "d", "guid": "{4d36e96c-e325-11ce-bfc1-08002be10318}", "list": ["x"]}
        for computer, classes in (("PC-A", [name, "Mouse"]), ("PC-B", ["Mouse"]), ("PC-C", [name] + ["c%05d" % i for i in range(20000)])):
            with open(os.path.join(fleet, computer + ".json"), "w", encoding="utf-8") as out:
                out.write(vantrel_wine.report_text(edited(self.report, computer, lambda r: r.__setitem__("devices", [entry(c) for c in classes]))))
        page = vp.PageSession(vp.VIEWER)
        self.addCleanup(page.close)
        page.choose_files("#open-folder", [fleet])
        page.wait(SURVEYED)
        choices = json.loads(page.evaluate("JSON.stringify(Array.prototype.map.call(document.getElementById('survey-group').options,"
                                           " function (o) { return [o.value.slice(0, 20), o.disabled, o.textContent.slice(0, 60)]; }))"))
        classes = [c for c in choices if c[0].startswith("class:")]
        self.assertEqual(len(classes), 300)
        self.assertIn(["class:Mouse", False, "Device class \u201cMouse\u201d present or absent"], classes)
        self.assertIn(["class:" + name[:14], False], [c[:2] for c in classes])
        self.assertEqual(choices[-1][1:], [True, "19702 more device classes (held by fewer reports) not offered"[:60]])
        page.evaluate("var g = document.getElementById('survey-group'); g.value = %s; g.dispatchEvent(new Event('change'))" % json.dumps("class:" + name))
        page.wait(SURVEYED)
        heads = json.loads(page.evaluate("""JSON.stringify(Array.prototype.map.call(document.querySelectorAll('#survey-table .group-head th'),
            function (th) { var q = th.querySelector('.quoted bdi');
              return [th.textContent, q ? q.textContent : null, q ? th.querySelector('.quoted').contains(th.lastElementChild) : null]; }))"""))
        self.assertEqual(len(heads), 2)
        for text, quoted, holds_counts in heads:
            self.assertLess(len(text), 400, text[:400])
            self.assertNotIn("\u202e", text)
            self.assertTrue(quoted.startswith("\\u202Eevil"), quoted)
            self.assertIs(holds_counts, False)
            self.assertIn("(400005 characters, cut)", text)
        self.assertEqual([t[0].rsplit("\u2014 ", 1)[1] for t in heads], ["2 reports, 2 machines", "1 reports, 1 machines"])


class SurveyOfAdapters(vp.ChromiumTest, test_net.NetInOwnNamespace):
    """Two machines made different by a network namespace of the test's own
    (the second run with an interface more), surveyed as one folder (the
    namespace, its prefix and server: test_net's)."""
    test_whole_section_of_lo_and_one_interface = None   # test_net's own test runs there

    def query_into(self, folder, computer):
        os.makedirs(folder)
        result = self.ns.wine([os.path.join(vantrel_wine.DIST, "vantrel-query.exe")], cwd=folder)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        with open(os.path.join(folder, "report.json"), "w", encoding="utf-8") as out:
            out.write(vantrel_wine.report_text(edited(json.loads(result.stdout.decode("utf-8")), computer)))

    def test_adapters_up_and_their_addresses_for_each_machine(self):
        fleet = os.path.join(self.dir, "fleet")
        self.query_into(os.path.join(fleet, "a"), "PC-A")
        self.assertTrue(self.ns.add_link("vantrel1"))
        for step in (["ip", "link", "set", "vantrel1", "addrgenmode", "none"],
                     ["ip", "addr", "add", "198.51.100.10/24", "dev", "vantrel1"],
                     ["ip", "link", "set", "vantrel1", "up"]):
            self.ns.run(step)
        self.query_into(os.path.join(fleet, "b"), "PC-B")
        page = vp.PageSession(vp.VIEWER)
        self.addCleanup(page.close)
        page.choose_files("#open-folder", [fleet])
        page.wait(SURVEYED)
        self.assertEqual(sorted((r[2], r[14]) for r in rows_of(page)), [("PC-A", "1 (2)"), ("PC-B", "2 (3)")])
        page.evaluate("var f = document.getElementById('survey-find'); f.value = 'vantrel1'; f.dispatchEvent(new Event('input'))")
        found = page.wait(SURVEYED)
        self.assertEqual([r[2] for r in rows_of(page)], ["PC-B"])
        self.assertIn("network adapter \u201cvantrel1\u201d", found.by_id["survey-table"])


if __name__ == "__main__":
    unittest.main()
