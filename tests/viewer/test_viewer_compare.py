"""The viewer's second step in headless Chromium: two reports compared
(real reports of the DLL under Wine, given through the page's own file input
and drop zone), a page written by --html opened as data, the filter, and
tables taken away as text."""
import copy
import json
import os
import unittest

import test_media
import test_net
import vantrel_wine
import viewer_page as vp


def load_both(new_bytes, old_bytes):
    """Script: the report shown through the report input, the earlier one dropped on the compare zone."""
    return """
        (function () {
          var dt = new DataTransfer();
          dt.items.add(new File([%s], "after.json"));
          var input = document.getElementById("open-files");
          input.files = dt.files;
          input.dispatchEvent(new Event("change"));
          var drop = new DataTransfer();
          drop.items.add(new File([%s], "before.json"));
          document.getElementById("compare-drop").dispatchEvent(new DragEvent("drop", {dataTransfer: drop, bubbles: true, cancelable: true}));
        })();
    """ % (vp.js_bytes(new_bytes), vp.js_bytes(old_bytes))


# The page has read both files and compared them.
COMPARED = "document.getElementById('comparison-facts') !== null"


class Comparison(vp.ViewerTest):
    def test_the_same_machine_twice_changes_nothing_of_the_first_group(self):
        first, _, _ = vantrel_wine.run_query()
        second, _, _ = vantrel_wine.run_query()
        page = self.render(script=load_both(second.encode("utf-8"), b"\xff\xfe" + first.encode("utf-16-le")), ready=COMPARED)
        self.assertIn("No change in the machine and its configuration.", page.by_id["comparison-facts"])
        self.assertIn("Both reports have the same sections.", page.by_id["comparison-sections"])
        # The moving figures are counted and folded.
        self.assertRegex(page.by_id["comparison-moving"], r"Figures that move between any two calls \(\d+ changes\)")
        self.assertRegex(page.dom, r'<details id="comparison-moving">')
        self.assertIn("before.json (UTF-16 LE with byte-order mark)", page.by_id["comparison"])

    def test_windows_xp_against_windows_7(self):
        _, xp, _ = vantrel_wine.run_query_as_windows("winxp", "compare-xp.exe", self.dir)
        _, seven, _ = vantrel_wine.run_query_as_windows("win7", "compare-7.exe", self.dir)
        page = self.render(script=load_both(vantrel_wine.report_text(seven).encode("utf-8"), vantrel_wine.report_text(xp).encode("utf-8")), ready=COMPARED)
        facts = page.by_id["facts-table"]
        self.assertIn("os.osVersion", facts)
        self.assertIn(xp["system"]["os"]["osVersion"], facts)
        self.assertIn(seven["system"]["os"]["osVersion"], facts)
        self.assertNotIn("cpu_usage", facts)

    def test_sections_and_items_of_one_report_only(self):
        _, report, _ = vantrel_wine.run_query()
        earlier = copy.deepcopy(report)
        del earlier["net"]
        later = copy.deepcopy(report)
        later["media"]["audio"]["playout"]["list"].append({"name": "USB Headset \u30d8\u30c3\u30c9\u30bb\u30c3\u30c8", "wChannels": 2, "dwFormats": []})
        later["media"]["audio"]["playout"]["count"] += 1
        page = self.render(script=load_both(vantrel_wine.report_text(later).encode("utf-8"), vantrel_wine.report_text(earlier).encode("utf-8")), ready=COMPARED)
        self.assertIn("Only in this report: net", page.by_id["comparison-sections"])
        facts = page.by_id["facts-table"]
        self.assertIn("playout device \u201cUSB Headset \u30d8\u30c3\u30c9\u30bb\u30c3\u30c8\u201d", facts)
        self.assertIn("added", facts)

    def test_an_extra_audio_device_from_a_sound_server_of_the_tests_own(self):
        test_media.require_pulseaudio(self)
        before, _, _ = vantrel_wine.run_query()
        daemon = test_media.PulseDaemon(os.path.join(self.dir, "pulse-home"))
        os.mkdir(daemon.folder)
        try:
            daemon.start()
            with vantrel_wine.OwnPrefix() as prefix:
                after, _, _ = vantrel_wine.run_query(env=dict(prefix.env, PULSE_SERVER=daemon.server()))
        finally:
            daemon.stop()
        page = self.render(script=load_both(after.encode("utf-8"), before.encode("utf-8")), ready=COMPARED)
        facts = page.by_id["facts-table"]
        self.assertIn("playout device \u201c%s\u201d" % test_media.SPEAKERS, facts)
        self.assertIn("recording device \u201c%s\u201d" % test_media.MICROPHONE, facts)
        self.assertIn("added", facts)

    def test_a_page_a_customer_sent_is_read_as_data(self):
        text, report, _ = vantrel_wine.run_query(["--html", "sent.html"], cwd=self.dir)
        with open(os.path.join(self.dir, "sent.html"), "rb") as f:
            sent = f.read()
        page = self.render(script="VantrelViewer.showReportBytes(%s, 'sent.html');" % vp.js_bytes(sent))
        vp.check_shows_report(self, page, report)
        self.assertIn("sent.html (a page written by --html, read as data)", page.by_id["sources"])
        self.assertIn(" Begin detect_query", page.by_id["log-text"])
        # Compared with itself: nothing of the first group.
        both = self.render(script=load_both(text.encode("utf-8"), sent), ready=COMPARED)
        self.assertIn("No change in the machine and its configuration.", both.by_id["comparison-facts"])

    def test_a_hostile_page_runs_nothing_in_the_viewer(self):
        _, report, _ = vantrel_wine.run_query()
        report = copy.deepcopy(report)
        names = vp.HOSTILE_NAMES
        for i, name in enumerate(names):
            report["process"]["process"]["info"][i]["name"] = name
        report["system"]["name"]["computerName"] = names[0]
        # A page as --html writes it: its hostile names shown as text.
        sent = vp.page_with(vantrel_wine.report_text(report), "")
        page = self.render(script="VantrelViewer.showReportBytes(%s, 'sent.html');" % vp.js_bytes(sent.encode("utf-8")))
        vp.check_nothing_ran(self, page, names)
        self.assertIn(names[0], page.by_id["machine"])
        # With script of the sender's own around it (that would run were the page
        # opened as it is): not the shape --html writes, refused whole.
        tampered = sent.replace("<body>", "<body><script>document.documentElement.setAttribute('data-pwned', 'sent')</script>"
                                          '<meta http-equiv="refresh" content="0; url=https://203.0.113.7/">')
        page = self.render(script="VantrelViewer.showReportBytes(%s, 'sent.html');" % vp.js_bytes(tampered.encode("utf-8")))
        self.assertIn("The page strays from its shape at line", page.by_id["message"])
        self.assertIn("No report loaded", page.by_id["view"])
        self.assertNotIn(vp.MARK, page.root)
        self.assertNotIn('http-equiv="refresh"', page.dom)

    def test_a_page_without_its_report_says_so(self):
        broken = vp.viewer_text().replace(vp.REPORT_SLOT, "")
        page = self.render(script="VantrelViewer.showReportBytes(%s, 'sent.html');" % vp.js_bytes(broken.encode("utf-8")))
        self.assertIn("is a page, read as data and not opened, but its report cannot be taken from it", page.by_id["message"])
        self.assertNotIn("unexpected character", page.by_id["message"])


class ComparisonOfAdapters(vp.ChromiumTest, test_net.NetInOwnNamespace):
    """Two reports of a network namespace of the test's own, the second with
    an interface more (the namespace, its prefix and server: test_net's)."""
    test_whole_section_of_lo_and_one_interface = None   # test_net's own test runs there

    def query(self):
        result = self.ns.wine([os.path.join(vantrel_wine.DIST, "vantrel-query.exe")], cwd=self.workdir)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        return result.stdout

    def test_an_extra_network_adapter(self):
        self.workdir = os.path.join(self.dir, "run")
        os.mkdir(self.workdir)
        before = self.query()
        self.assertTrue(self.ns.add_link("vantrel1"))
        for step in (["ip", "link", "set", "vantrel1", "addrgenmode", "none"],
                     ["ip", "addr", "add", "198.51.100.10/24", "dev", "vantrel1"],
                     ["ip", "link", "set", "vantrel1", "up"]):
            self.ns.run(step)
        after = self.query()
        page = self.render(script=load_both(after, before), ready=COMPARED)
        facts = page.by_id["facts-table"]
        self.assertIn("adapter \u201cvantrel1\u201d", facts)
        self.assertIn("added", facts)
        self.assertNotIn("adapter \u201cvantrel0\u201d", facts)


class FindAndTakeAway(vp.RealReportViewerTest):
    def test_the_filter_finds_one_process_among_a_thousand(self):
        report = copy.deepcopy(self.report)
        template = report["process"]["process"]["info"][0]
        processes = [dict(template, name="worker-%04d.exe" % i) for i in range(1000)]
        processes[617]["name"] = "Needle-Service.exe"
        report["process"]["process"]["info"] = processes
        report["process"]["process"]["count"] = 1000
        report["devices"] = [{"class": "Net", "desc": "Network adapters", "guid": "{4d36e972-e325-11ce-bfc1-08002be10318}", "list": ["eth0", "needle tap"]},
                             {"class": "Mouse", "desc": "Mice", "guid": "{4d36e96f-e325-11ce-bfc1-08002be10318}", "list": ["HID mouse"]}]
        rows = "document.querySelectorAll('#process-table tbody tr').length"
        script = "\n".join([
            vp.capture("rows-before", "String(%s)" % rows),
            "var f = document.getElementById('find'); f.value = 'needle'; f.dispatchEvent(new Event('input'));",
            vp.capture("rows-after", "String(%s)" % rows),
            vp.capture("classes-shown", "Array.prototype.filter.call(document.querySelectorAll('#devices details'), "
                                        "function (d) { return !d.hidden; }).length + ' ' + document.querySelector('#devices details').open"),
            vp.capture("devices-shown", "Array.prototype.filter.call(document.querySelectorAll('#devices li.device'), "
                                        "function (d) { return !d.hidden && !d.closest('details').hidden; }).map(function (d) { return d.textContent; }).join('|')")])
        page = self.render(vantrel_wine.report_text(report), script=script)
        self.assertEqual(page.by_id["rows-before"], "1000")
        self.assertEqual(page.by_id["rows-after"], "1")
        self.assertIn("Needle-Service.exe", page.by_id["process-table"])
        self.assertEqual(page.by_id["classes-shown"], "1 true")
        self.assertEqual(page.by_id["devices-shown"], "needle tap")
        self.assertIn("1 processes, 1 device classes and 1 devices match.", page.by_id["find-count"])

    def test_at_the_top_when_it_was_taken_what_failed_and_links_to_every_part(self):
        log = self.log.replace("GetMediaDeviceInfo cost", "[ERROR] GetDisplayMemory fail\r\nGetMediaDeviceInfo cost")
        log = log.replace("GetProcessInfo cost", "[WARNING] GetProcessInfo: getProcessList2 fail!\r\nGetProcessInfo cost")
        report = {k: v for k, v in self.report.items() if k != "net"}
        page = self.render(vantrel_wine.report_text(report), log)
        stamp = log.split("\r\n")[0]
        date, time = stamp.split("  ")
        taken = date.replace("/", "-") + " " + ":".join(part.strip().zfill(2) for part in time.split(":"))
        self.assertIn("Taken " + taken, page.by_id["taken"])
        self.assertIn("\u201cnet\u201d (Network adapters) is absent", page.by_id["failures"])
        self.assertIn("CPU usage could not be measured", page.by_id["failures"])
        self.assertIn("[ERROR] GetDisplayMemory fail", page.by_id["log-failures"])
        # The overview stands first; its links lead to every part shown.
        self.assertLess(page.dom.find('id="sections"'), page.dom.find('id="machine"'))
        for target in ("machine", "memory", "disks", "media", "devices", "processes", "log"):
            self.assertIn('href="#%s"' % target, page.dom)
            self.assertIn('id="%s"' % target, page.dom)
        self.assertNotIn('href="#network"', page.dom)
        # Column headers say what they hold; device classes are folded.
        self.assertIn("mem (working set)", page.by_id["process-table"])
        self.assertIn("vmem (committed)", page.by_id["process-table"])
        self.assertIn("cpu_usage (%)", page.by_id["process-table"])
        self.assertNotIn("<details class=\"devclass\" open", page.dom)

    def test_two_shortened_process_lists_do_not_report_the_left_out_as_removed(self):
        # Two reports that each fill the result buffer, as the library leaves
        # them when it shortens a list; without their logs the page cannot
        # tell a left-out process from a removed one, and says so.
        _, base, _ = vantrel_wine.run_query()

        def filled(prefix):
            report = copy.deepcopy(base)
            info = report["process"]["process"]["info"]
            info.append({"name": "shared.exe", "cpu_usage": 1, "mem": "10.00 MB", "vmem": "5.00 MB"})
            while len(vantrel_wine.report_text(report)) < 150000:
                info.append({"name": "%s-%d.exe" % (prefix, len(info)), "cpu_usage": 0, "mem": "2.00 MB", "vmem": "1.00 MB"})
            report["process"]["process"]["count"] = len(info)
            text = vantrel_wine.report_text(report)
            self.assertLess(len(text), vp.REPORT_MAX_UNITS)
            return text

        old, new = filled("before"), filled("after")
        page = self.render(script=load_both(new.encode("utf-8"), old.encode("utf-8")), ready=COMPARED)
        self.assertIn("a shortened list (the report was too long for the result buffer) explains them",
                      page.by_id["comparison-shortened"])
        changes = page.by_id["comparison-moving"] + page.by_id["comparison-facts"]
        self.assertNotIn("before-", changes)
        self.assertNotIn("after-", changes)
        # Two small reports of the same kind are compared item by item as ever.
        small_old, small_new = copy.deepcopy(base), copy.deepcopy(base)
        small_old["process"]["process"]["info"].append({"name": "before-1.exe", "cpu_usage": 0, "mem": "2.00 MB", "vmem": "1.00 MB"})
        page = self.render(script=load_both(vantrel_wine.report_text(small_new).encode("utf-8"), vantrel_wine.report_text(small_old).encode("utf-8")),
                           ready=COMPARED)
        self.assertIn("before-1.exe", page.by_id["moving-table"])
        self.assertNotIn("comparison-shortened", page.by_id)

    def test_tables_copied_as_text(self):
        report = copy.deepcopy(self.report)
        report["process"]["process"]["info"][0]["name"] = "tab\there, \"quoted\".exe"
        # The page's clipboard records what it is given and accepts or refuses
        # it; the copy status is read once the page has written it.
        for accepted in (True, False):
            with self.subTest(accepted=accepted):
                script = "\n".join([
                    "var written = null;",
                    "Object.defineProperty(navigator, 'clipboard', {configurable: true, value: {writeText: function (text) {"
                    " written = text; return %s; }}});" % ("Promise.resolve()" if accepted else "Promise.reject(new Error('refused'))"),
                    "var copyStatus = document.querySelector('#processes .copy-status');",
                    "new MutationObserver(function (changes, observer) {",
                    " observer.disconnect();",
                    vp.capture("copied", "(function () { var a = copyStatus.querySelector('textarea');"
                                         " return a ? 'area:' + a.value : copyStatus.textContent; })()"),
                    vp.capture("written", "JSON.stringify(written)"),
                    "}).observe(copyStatus, {childList: true, subtree: true, characterData: true});",
                    "document.querySelector('#processes button[data-copy=processes]').click();",
                    vp.capture("rows", "JSON.stringify(VantrelViewer.tableRows('processes').map(function (r) { return r.map(function (c) {"
                                       " return c && typeof c === 'object' ? c.raw : c; }); }))")])
                page = self.render(vantrel_wine.report_text(report), script=script)
                rows = json.loads(page.by_id["rows"])
                self.assertEqual(rows[0], ["#", "Name", "cpu_usage (%)", "mem (working set)", "vmem (committed)"])
                processes = report["process"]["process"]["info"]
                self.assertEqual(len(rows), len(processes) + 1)
                first = processes[0]
                self.assertEqual(rows[1], ["1", first["name"], str(first["cpu_usage"]), first["mem"], first["vmem"]])
                # The table as text, a tab in a name made a space.
                written = json.loads(page.by_id["written"])
                self.assertTrue(written.startswith("#\tName\t"), written)
                self.assertIn("1\ttab here, \"quoted\".exe\t", written)
                copied = page.by_id["copied"]
                # Refused, the same text stands in a box to copy from.
                self.assertEqual(copied, "Copied." if accepted else "area:" + written)

if __name__ == "__main__":
    unittest.main()
