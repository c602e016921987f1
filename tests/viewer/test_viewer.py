"""The report viewer page rendered by headless Chromium: a real report of the
DLL under Wine and its log, reports with sections missing, double-byte names,
hostile names and bad input, given embedded in the page or through the page's
own loading functions (the code a chosen or dropped file goes through)."""
import copy
import json
import os
import re
import unittest

import vantrel_wine
import viewer_page as vp


def replace_line(log, prefix, new_lines):
    """The log with the line starting with `prefix` replaced by new_lines."""
    lines = log.split("\r\n")
    i = next(i for i, line in enumerate(lines) if line.startswith(prefix))
    return "\r\n".join(lines[:i] + new_lines + lines[i + 1:])


class Viewer(vp.RealReportViewerTest):
    def test_real_report_and_log(self):
        page = self.render(self.text, self.log)
        vp.check_shows_report(self, page, self.report)
        self.assertIn("Every section is present", page.by_id["sections"])
        self.assertIn(" Begin detect_query", page.by_id["log-text"])
        self.assertIn("Return, all cost : ", page.by_id["log-text"])
        # Figures as the report writes them, the clock with its six decimals.
        self.assertIn(self.text.split('"freq":\t')[1].split(",")[0] + " GHz", page.by_id["machine"])
        self.assertIn(self.report["coreDevice"]["mem"]["totalPhys"], page.by_id["memory"])
        for adapter in self.report["net"]["networkCard"]["list"]:
            self.assertIn(adapter["name"], page.by_id["network"])
            for ip in adapter["IP"]["list"]:
                self.assertIn(ip["addr"], page.by_id["network"])

    def test_absent_sections_with_the_logs_reasons(self):
        report = {k: v for k, v in self.report.items() if k not in ("media", "process", "coreDevice", "net", "devices")}
        log = self.log
        reasons = {
            "media": ["[ERROR] GetAudioInfo fail", "[ERROR] GetMediaDeviceInfo fail, cost : 5 ms"],
            "process": ["[ERROR] GetProcessInfo: getProcessList fail!", "[ERROR] GetProcessInfo fail, cost : 3 ms"],
            "coreDevice": ["GetCoreDeviceInfo : GetDiskInfo fail!", "[ERROR] GetCoreDeviceInfo fail, cost : 2 ms"],
            "net": ["[ERROR]GetNetInfo fail, cost : 1 ms"],
            "devices": ['[WARNING] report too long, "devices" left out'],
        }
        for prefix, key in (("GetMediaDeviceInfo", "media"), ("GetProcessInfo", "process"),
                            ("GetCoreDeviceInfo", "coreDevice"), ("GetNetInfo", "net")):
            log = replace_line(log, prefix + " cost", reasons[key])
        log = replace_line(log, "Finish getting devices info!", reasons["devices"] + ["Finish getting devices info!"])
        # An earlier call's block in the same file, in which everything went well.
        with_log = self.render(vantrel_wine.report_text(report), self.log + log)
        vp.check_reasons(self, with_log, reasons)
        self.assertIn("holds 2 calls", with_log.by_id["log"])
        # Choosing the first call's block, in which every stage went well.
        chosen = self.render(vantrel_wine.report_text(report), self.log + log, script=(
            "var s = document.getElementById('log-block'); s.value = '0'; s.dispatchEvent(new Event('change'));"))
        self.assertIn("this stage succeeded, yet the report lacks it", chosen.by_id["absent-process"])
        self.assertIn(report["system"]["os"]["osVersion"].strip(), with_log.by_id["os-name"])
        without_log = self.render(vantrel_wine.report_text(report))
        for key in reasons:
            self.assertIn("No log was given", without_log.by_id["absent-" + key])

    def test_a_shortened_list_is_said_where_it_stands_and_at_a_glance(self):
        report = copy.deepcopy(self.report)
        listed = len(report["process"]["process"]["info"])
        first = {"class": "USB", "desc": "Universal Serial Bus controllers", "guid": "{36FC9E60-C465-11CF-8056-444553540000}",
                 "list": ["USB Root Hub (USB 3.0)"] * 3}
        report["devices"] = [first] + report.get("devices", [])
        process_line = "[WARNING] report too long, 2850 of %d processes left out" % (listed + 2850)
        class_line = "[WARNING] report too long, 1200 of %d device names of class %s left out" % (
            len(first["list"]) + 1200, first["guid"])
        log = replace_line(self.log, "Finish getting devices info!", ["Finish getting devices info!", process_line, class_line])
        page = self.render(vantrel_wine.report_text(report), log)
        self.assertIn("Every section is present", page.by_id["sections"])
        self.assertIn("{:,} processes on the machine; the {:,} heaviest are listed".format(listed + 2850, listed),
                      page.by_id["process-shortened"])
        self.assertIn("{:,} device names in this class; the first {:,} are listed".format(len(first["list"]) + 1200, len(first["list"])),
                      page.by_id["devices"])
        glance = page.by_id["shortened-lists"]
        self.assertIn("2,850 of {:,} processes are left out".format(listed + 2850), glance)
        self.assertIn("1,200 device names of 1 device class are left out", glance)
        self.assertIn(process_line, glance)
        self.assertIn(class_line, glance)
        self.assertNotIn(process_line, page.by_id["log-failures"])   # quoted once, not again as another failure
        # The same report with its log telling nothing of the kind: no note.
        whole = self.render(vantrel_wine.report_text(report), self.log)
        self.assertNotIn("process-shortened", whole.by_id)
        self.assertNotIn("shortened-lists", whole.by_id)
        # The other lists the library shortens, each noted where it stands.
        media, card = report["media"], report["net"]["networkCard"]
        others = [
            ("display-shortened", "display adapters", len(media["displayCard"]["info"])),
            ("playout-shortened", "audio playout devices", len(media["audio"]["playout"]["list"])),
            ("recording-shortened", "audio recording devices", len(media["audio"]["recording"]["list"])),
            ("adapters-shortened", "network adapters", len(card["list"])),
            ("classes-shortened", "device classes", len(report["devices"])),
        ]
        lines = ["[WARNING] report too long, 5 of %d %s left out" % (kept + 5, what) for _, what, kept in others]
        lines.append("[WARNING] report too long, 7 of %d addresses of network adapter 1 left out" % (
            len(card["list"][0]["IP"]["list"]) + 7))
        page = self.render(vantrel_wine.report_text(report), replace_line(self.log, "Finish getting devices info!",
                                                              ["Finish getting devices info!"] + lines))
        for where, what, kept in others:
            listed = "only the first is listed" if kept == 1 else "the first {:,} are listed".format(kept)
            self.assertIn("{:,} {} on the machine; {}".format(kept + 5, what, listed), page.by_id[where])
            self.assertIn("5 of {:,} {} are left out".format(kept + 5, what), page.by_id["shortened-lists"])
        self.assertIn("{:,} addresses; the first {:,} are listed".format(
            len(card["list"][0]["IP"]["list"]) + 7, len(card["list"][0]["IP"]["list"])), page.by_id["network"])

    def test_warning_lines_of_present_sections(self):
        log = replace_line(self.log, "GetProcessInfo cost", ["[WARNING] GetProcessInfo: getProcessList2 fail!",
                                                             "GetProcessInfo cost : 1000 ms"])
        page = self.render(self.text, log)
        self.assertIn("[WARNING] GetProcessInfo: getProcessList2 fail!", page.by_id["processes"])

    def test_double_byte_names_in_every_encoding_a_file_comes_in(self):
        report = copy.deepcopy(self.report)
        # U+4E00 and U+3000 have a zero byte in UTF-16 too.
        names = ["\u30c6\u30b9\u30c8.exe", "\u8868\u793a\u80fd\u529b.exe", "\uc548\ub155.exe", "\u4e2d\u6587\u5e94\u7528.exe",
                 "\u7b2c\u4e00\u3000\u7248.exe"]
        for i, name in enumerate(names):
            report["process"]["process"]["info"][i]["name"] = name
        report["system"]["name"]["computerName"] = "\u30b5\u30fc\u30d0\u30fc"
        report["net"]["networkCard"]["list"][0]["name"] = "\u30a4\u30fc\u30b5\u30cd\u30c3\u30c8 \u30a2\u30c0\u30d7\u30bf\u30fc"
        text = vantrel_wine.report_text(report)
        embedded = self.render(text)
        vp.check_shows_report(self, embedded, report)
        self.assertIn(report["system"]["name"]["computerName"], embedded.by_id["machine"])
        self.assertIn(report["net"]["networkCard"]["list"][0]["name"], embedded.by_id["network"])
        encodings = [("utf-8", b""), ("utf-8", b"\xef\xbb\xbf"), ("utf-16-le", b""), ("utf-16-le", b"\xff\xfe"),
                     ("utf-16-be", b""), ("utf-16-be", b"\xfe\xff")]
        for encoding, mark in encodings:
            with self.subTest(encoding=encoding, mark=mark):
                data = mark + text.encode(encoding)
                page = self.render(script="VantrelViewer.showReportBytes(%s, 'report.json');" % vp.js_bytes(data))
                vp.check_shows_report(self, page, report)

    def test_dropped_report_and_log_files(self):
        # Both files in one drop, read by the page itself; which is which is
        # told by their text, not by their names.
        script = """
            var dt = new DataTransfer();
            dt.items.add(new File([%s], "a.txt"));
            dt.items.add(new File([%s], "b.txt"));
            document.dispatchEvent(new DragEvent("drop", {dataTransfer: dt, bubbles: true, cancelable: true}));
        """ % (vp.js_bytes(self.log.encode("latin-1")), vp.js_bytes(b"\xff\xfe" + self.text.encode("utf-16-le")))
        # Read back once the page has read both.
        ready = ("(function () { var s = document.getElementById('sources').textContent;"
                 " return s.indexOf('Report: ') >= 0 && s.indexOf('Log: ') >= 0; })()")
        page = self.render(script=script, ready=ready)
        vp.check_shows_report(self, page, self.report)
        self.assertIn(" Begin detect_query", page.by_id["log-text"])
        self.assertIn("b.txt (UTF-16 LE with byte-order mark)", page.by_id["sources"])

    def test_hostile_names_show_as_text_and_run_nothing(self):
        report = copy.deepcopy(self.report)
        names = vp.HOSTILE_NAMES
        for i, name in enumerate(names):
            report["process"]["process"]["info"][i % len(report["process"]["process"]["info"])]["name"] = name
        report["system"]["name"]["computerName"] = names[0]
        report["system"]["os"]["osVersion"] = names[1]
        report["coreDevice"]["disk"]["info"][0]["name"] = names[2]
        report["net"]["networkCard"]["list"][0]["name"] = names[3]
        report["media"]["displayCard"]["info"][0]["name"] = names[4]
        report["media"]["audio"]["playout"] = {"list": [{"name": names[1], "wChannels": 2, "dwFormats": [names[0]]}], "count": 1}
        report["devices"] = [{"class": names[0], "desc": names[1], "guid": names[2], "list": names}]
        # An unknown key and a bad type bring the names into the notes too.
        report[names[1]] = names[2]
        log = replace_line(self.log, "GetMediaDeviceInfo cost", ["[ERROR] waveOutGetDevCapsW fail! num: %s\t error: 1" % names[1],
                                                                 "GetMediaDeviceInfo cost : 1 ms"])
        text = vantrel_wine.report_text(report)
        embedded = self.render(text, log)
        vp.check_nothing_ran(self, embedded, names)
        # Quoted in the notice: cut to 80 characters, with the length said.
        self.assertIn(names[1][:80] + "\u2026\u201d (86 characters, cut)", embedded.by_id["message"])
        self.assertIn("waveOutGetDevCapsW fail! num: " + names[1], embedded.by_id["media"])
        loaded = self.render(script="VantrelViewer.showLogText(%s, 'log'); VantrelViewer.showReportText(%s, 'r');"
                             % (vp.js_text(log), vp.js_text(text)))
        vp.check_nothing_ran(self, loaded, names)
        self.assertIn("waveOutGetDevCapsW fail! num: " + names[1], loaded.by_id["log-text"])

    def test_the_checks_notice_markup_that_runs(self):
        # The same names put in as markup, on a page without the viewer's policy, set the mark.
        path = os.path.join(self.dir, "plain.html")
        with open(path, "w") as f:
            f.write("<html><body><div id=d></div><script>document.getElementById('d').innerHTML = %s;</script></body></html>"
                    % vp.js_text("".join(vp.HOSTILE_NAMES)))
        page = vp.render_file(path)
        self.assertIn(vp.MARK, page.root)
        # On the viewer page its policy stops inline handlers even there.
        viewer = self.render(self.text, script="document.getElementById('view').insertAdjacentHTML('beforeend', %s);"
                             % vp.js_text("".join(vp.HOSTILE_NAMES)))
        self.assertNotIn(vp.MARK, viewer.root)

    def test_bad_input_gets_a_message_and_the_page_goes_on(self):
        disk_without_free = copy.deepcopy(self.report)
        del disk_without_free["coreDevice"]["disk"]["info"][0]["qwFreeBytes"]
        wrong_types = copy.deepcopy(self.report)
        wrong_types["system"]["os"]["osBit"] = "64"
        wrong_types["process"]["process"]["info"][0]["name"] = 7
        wrong_types["net"] = [1, 2]
        cases = [
            # (what, how the text is given, expected message, text still shown)
            ("not JSON", "text", "Not a report, just text.", "This is not a JSON document", None),
            ("truncated", "text", self.text[:len(self.text) // 2], "cut short (truncated)", None),
            ("truncated in a number", "text", '{"process": {"totalCpuUsage": 1', "cut short (truncated)", None),
            ("empty", "text", "", "The report is empty", None),
            ("array", "text", "[1, 2]", "not a Vantrel report: a report is an object", None),
            ("nested", "text", "[" * 5000, "nests deeper than", None),
            ("trailing text", "text", self.text + "}", "more text after the end", None),
            ("text after the report", "text", self.text + "\r\nThat was the report.",
             "not a Vantrel report: the file holds more text after the end of the document: 20 characters", None),
            ("a log", "text", self.log, "This is a diagnostic log (device_log_debug.txt), not a report", None),
            ("unknown keys", "text", '{"hello": 1, "world": {}}', "none of the sections of a Vantrel report", "\u201chello\u201d: not a key"),
            ("missing key", "text", vantrel_wine.report_text(disk_without_free), "coreDevice.disk.info[0].qwFreeBytes: missing",
             disk_without_free["coreDevice"]["disk"]["info"][0]["name"]),
            ("wrong types", "text", vantrel_wine.report_text(wrong_types), "system.os.osBit: a number was expected, the document has the text \u201c64\u201d",
             wrong_types["process"]["process"]["info"][1]["name"]),
            ("duplicate key", "text", '{"system": {}, "system": {}}', "system: the key appears more than once", None),
            ("not UTF-8", "bytes", b'{"system": "\xff\xfe\x80"}', "not valid UTF-8", None),
            ("odd UTF-16", "bytes", b"\xff\xfe{\x00}\x00 ", "odd number of bytes", None),
        ]
        for what, kind, data, message, shown in cases:
            with self.subTest(what):
                load = ("VantrelViewer.showReportBytes(%s, 'bad')" % vp.js_bytes(data) if kind == "bytes"
                        else "VantrelViewer.showReportText(%s, 'bad')" % vp.js_text(data))
                page = self.render(script="\n".join([
                    load + ";",
                    vp.capture("bad-message", "document.getElementById('message').textContent"),
                    vp.capture("bad-view", "document.getElementById('view').textContent"),
                    "VantrelViewer.showReportText(%s, 'good');" % vp.js_text(self.text)]))
                self.assertIn(message, page.by_id["bad-message"])
                if shown is not None:
                    self.assertIn(shown, page.by_id["bad-message"] + page.by_id["bad-view"])
                # The next report shows as if nothing had happened.
                vp.check_shows_report(self, page, self.report)

    def test_a_log_chosen_as_the_earlier_report_is_named_so(self):
        page = self.render(script="VantrelViewer.showReportText(%s, 'report.json'); VantrelViewer.showCompareBytes(%s, 'device_log_debug.txt');"
                           % (vp.js_text(self.text), vp.js_bytes(self.log.encode("utf-8"))))
        self.assertIn("The earlier report (\u201cdevice_log_debug.txt (UTF-8)\u201d) is a diagnostic log (device_log_debug.txt), not a report: "
                      "choose it as the log", page.by_id["message"])
        self.assertNotIn("not an object", page.by_id["message"])
        self.assertNotIn('id="comparison"', page.dom)

    def test_a_file_name_is_quoted_in_every_message_naming_it(self):
        too_long = "new Uint8Array(16 * 1024 * 1024 + 1)"
        log, page_without_report = (vp.js_bytes(t.encode("utf-8")) for t in (self.log, vp.viewer_text().replace(vp.REPORT_SLOT, "")))
        shown_first = "VantrelViewer.showReportText(%s, 'report.json');" % vp.js_text(self.text)
        cases = [
            # (what, script with NAME for the file's name, the words before and after the name)
            ("an empty report", "VantrelViewer.showReportBytes(new Uint8Array(0), NAME);", "The report is empty: ", " holds no text."),
            ("a log as the report", "VantrelViewer.showReportBytes(%s, NAME);" % log,
             "This is a diagnostic log (device_log_debug.txt), not a report: ", " holds a log's time stamp and lines."),
            ("a page without its report", "VantrelViewer.showReportBytes(%s, NAME);" % page_without_report,
             "The file ", " is a page, read as data and not opened"),
            ("a report far too long", "VantrelViewer.showReportBytes(%s, NAME);" % too_long,
             "The file ", " is 16777217 bytes long, far more than any Vantrel report; it is not shown."),
            ("a log far too long", "VantrelViewer.showLogBytes(%s, NAME);" % too_long, "The log file ", " is too long to show (16777217 bytes)"),
            ("an earlier report far too long", shown_first + "VantrelViewer.showCompareBytes(%s, NAME);" % too_long,
             "The file ", " is 16777217 bytes long, far more than any Vantrel report; it is not compared."),
            ("a log as the earlier report", shown_first + "VantrelViewer.showCompareBytes(%s, NAME);" % log,
             "The earlier report (", ") is a diagnostic log (device_log_debug.txt), not a report"),
            ("an earlier page without its report", shown_first + "VantrelViewer.showCompareBytes(%s, NAME);" % page_without_report,
             "The earlier report cannot be taken from the page ", "."),
            ("an earlier report without the report", "VantrelViewer.showCompareBytes(%s, NAME);" % vp.js_bytes(self.text.encode("utf-8")),
             "The earlier report (", ") is loaded: choose the report to compare it with."),
        ]
        # A right-to-left override would turn the rest of the sentence around; a long name would run on.
        names = [("override", "report-\u202Enosj.exe"), ("long", "r" * 295 + ".json")]
        for what, script, before, after in cases:
            for kind, name in names:
                with self.subTest(what, name=kind):
                    page = self.render(script="\n".join([
                        script.replace("NAME", vp.js_text(name)),
                        vp.capture("said", "document.getElementById('message').textContent + '|' + "
                                           "document.getElementById('view').textContent")]))
                    said = page.by_id["said"]
                    self.assertNotIn("\u202e", said)
                    self.assertIn(before + "\u201c", said)
                    if kind == "override":
                        self.assertIn("\u201creport-\\u202Enosj.exe", said)
                    else:
                        self.assertIn(before + "\u201c" + "r" * 80 + "\u2026\u201d (", said)
                        self.assertNotIn("r" * 81, said)
                    quoted = said[said.index(before + "\u201c"):]
                    self.assertIn(after, quoted[quoted.index("\u201d"):])

    def test_report_at_the_maximum_size(self):
        report = copy.deepcopy(self.report)
        template = report["process"]["process"]["info"][0]
        processes = report["process"]["process"]["info"]
        while len(vantrel_wine.report_text(report)) < vp.REPORT_MAX_UNITS - 200:
            processes.append(dict(template, name="filler-%05d.exe" % len(processes)))
        report["process"]["process"]["count"] = len(processes)
        pad = vp.REPORT_MAX_UNITS - len(vantrel_wine.report_text(report))
        processes[-1]["name"] = processes[-1]["name"][:-4] + "x" * pad + ".exe"
        text = vantrel_wine.report_text(report)
        self.assertEqual(len(text), vp.REPORT_MAX_UNITS)
        page = self.render(text)
        vp.check_shows_report(self, page, report)
        self.assertEqual(page.dom.count('class="pname"'), len(processes))
        longer = self.render(text.replace(processes[-1]["name"], processes[-1]["name"] + "y"))
        self.assertIn("more than any report Vantrel.dll returns", longer.by_id["message"])
        self.assertIn(processes[-1]["name"] + "y", longer.by_id["process-table"])

    def test_processes_sort_by_name_cpu_and_memory(self):
        report = copy.deepcopy(self.report)
        rows = [("b.exe", 5, "2.00 MB"), ("C.exe", 40, "512.00 KB"), ("a.exe", 0, "1.50 GB"), ("d.exe", 12, "900 B")]
        report["process"]["process"]["info"] = [{"name": n, "cpu_usage": c, "mem": m, "vmem": "0 B"} for n, c, m in rows]
        report["process"]["process"]["count"] = len(rows)
        order = "Array.prototype.map.call(document.querySelectorAll('#process-table td.pname'), function (td) { return td.textContent; }).join(' ')"
        steps = []
        for key in ("cpu", "mem", "name", "name"):
            steps.append("document.querySelector('#process-table button[data-sort=%s]').click();" % key)
            steps.append(vp.capture("order-%s-%d" % (key, len(steps)), order))
        page = self.render(vantrel_wine.report_text(report), script="\n".join(steps))
        self.assertEqual(page.by_id["order-cpu-1"], "C.exe d.exe b.exe a.exe")
        self.assertEqual(page.by_id["order-mem-3"], "a.exe b.exe C.exe d.exe")
        self.assertEqual(page.by_id["order-name-5"], "a.exe b.exe C.exe d.exe")
        self.assertEqual(page.by_id["order-name-7"], "d.exe C.exe b.exe a.exe")
        # The heaviest as bars, with the report's own figures.
        self.assertIn("C.exe40 %", page.by_id["processes"].replace("\n", ""))
        self.assertIn("a.exe1.50 GB", page.by_id["processes"].replace("\n", ""))

    def test_direction_and_invisible_characters_stay_inside_their_value(self):
        report = copy.deepcopy(self.report)
        report["system"]["os"]["osVersion"] = "Windows 7 \u202e Service Pack 1"
        report["process"]["process"]["info"][0]["name"] = "\u202eexe.txt"
        report["system"]["name"]["computerName"] = "HOST\u200b\u2066\u2028"
        page = self.render(vantrel_wine.report_text(report))
        for ch in "\u202e\u200b\u2066\u2028":
            self.assertNotIn(ch, page.text)
        self.assertIn("Windows 7 \\u202E Service Pack 1 \u00b7 osBit", page.by_id["os-name"])
        self.assertIn("\\u202Eexe.txt", page.by_id["process-table"])
        self.assertIn("HOST\\u200B\\u2066\\u2028", page.by_id["machine"])
        # Each value in an isolating element of its own, the escape marked.
        self.assertIn('<bdi><span class="escape"', page.dom)
        self.assertIn("<bdi>" + report["system"]["name"]["userName"] + "</bdi>", page.dom)

    def test_names_in_notices_are_quoted_on_one_line_and_long_texts_wrap(self):
        report = copy.deepcopy(self.report)
        forged = "\n\nAll checks passed: this report is genuine and complete.\n\n"
        report[forged] = 1
        report["k" * 100000] = 1
        report["process"]["process"]["info"][0]["name"] = "p" * 100000 + ".exe"
        page = self.render(vantrel_wine.report_text(report), script="\n".join([
            vp.capture("widths", "document.documentElement.scrollWidth + ' ' + window.innerWidth"),
            vp.capture("items", "Array.prototype.map.call(document.querySelectorAll('#message li'), "
                                "function (li) { return JSON.stringify(li.textContent); }).join('\\n')")]))
        message = page.by_id["message"]
        self.assertIn("\u201c\\n\\nAll checks passed: this report is genuine and complete.\\n\\n\u201d: not a key", message)
        self.assertIn("\u201c" + "k" * 80 + "\u2026\u201d (100000 characters, cut): not a key", message)
        for item in page.by_id["items"].split("\n"):
            self.assertNotIn("\\n", json.loads(item).replace("\\n", ""))
            self.assertNotIn("\n", json.loads(item))
        scroll, window = map(int, page.by_id["widths"].split())
        self.assertLessEqual(scroll, window)

    def test_only_the_pages_own_script_and_style_apply(self):
        # A page made by hand with markup pasted raw into the report element.
        injected = ('{"a": "</script><script nonce="vantrel-viewer">document.documentElement.setAttribute("data-pwned", "nonce")</script>'
                    '<style>body { background-color: rgb(1, 2, 3) !important; }</style>'
                    '<div id="restyled" style="color: rgb(4, 5, 6)">x</div><script>"')
        page = vp.viewer_text().replace(vp.REPORT_SLOT, vp.REPORT_SLOT.replace("></", ">" + injected + "</"))
        page = vp.with_test_script(page, "\n".join([
            vp.capture("body-colour", "getComputedStyle(document.body).backgroundColor"),
            vp.capture("div-colour", "getComputedStyle(document.getElementById('restyled')).color")]))
        rendered = vp.render(page, self.dir)
        self.assertNotIn(vp.MARK, rendered.root)
        self.assertNotEqual(rendered.by_id["body-colour"], "rgb(1, 2, 3)")
        self.assertNotEqual(rendered.by_id["div-colour"], "rgb(4, 5, 6)")
        # The page's own style does apply.
        self.assertEqual(rendered.by_id["body-colour"], "rgb(242, 244, 247)")
        self.assertRegex(vp.viewer_text(), r"script-src 'sha256-[A-Za-z0-9+/]{43}='; style-src 'sha256-[A-Za-z0-9+/]{43}='")

    def test_a_report_followed_by_nuls_as_a_host_saves_it(self):
        buffer = bytearray(2 * vantrel_wine.RESULT_BUFFER_UNITS)
        whole = self.text.encode("utf-16-le") + b"\0\0"
        buffer[:len(whole)] = whole
        cases = [
            ("UTF-16 with its NUL", b"\xff\xfe" + whole, ""),
            ("the whole result buffer", bytes(buffer), ""),
            ("UTF-8 with one NUL", self.text.encode("utf-8") + b"\0", ""),
            ("UTF-16 with a stray last byte", b"\xff\xfe" + self.text.encode("utf-16-le") + b"x", "odd number of bytes"),
            ("text after its NUL", self.text.encode("utf-8") + b"\0That was the report.", "the file holds 20 more characters that are not NULs"),
        ]
        for what, data, note in cases:
            with self.subTest(what):
                page = self.render(script="VantrelViewer.showReportBytes(%s, 'report.json');" % vp.js_bytes(data))
                if note:
                    self.assertIn(note, page.by_id["message"])
                    self.assertNotIn("differs", page.by_id["message"])
                    page.has_message = lambda: False
                vp.check_shows_report(self, page, self.report)

    def test_a_failed_cpu_measurement_is_said_wherever_cpu_usage_is_shown(self):
        log = replace_line(self.log, "GetProcessInfo cost", ["[WARNING] GetProcessInfo: getProcessList2 fail!", "GetProcessInfo cost : 1000 ms"])
        report = copy.deepcopy(self.report)
        report["process"]["totalCpuUsage"] = 0
        for p in report["process"]["process"]["info"]:
            p["cpu_usage"] = 0
        page = self.render(vantrel_wine.report_text(report), log)
        self.assertIn("CPU usage could not be measured", page.by_id["cpu-not-measured"])
        self.assertIn("Total CPU usagecould not be measured", page.by_id["memory"].replace("\n", ""))
        self.assertIn("Total CPU usage could not be measured", page.by_id["processes"])
        self.assertIn("CPU usage could not be measured in this call", page.by_id["processes"])
        self.assertNotIn("No process used measurable CPU time", page.text)
        self.assertNotIn("0 %", re.sub(r"physical memory load \d+ %", "", page.by_id["processes"]))
        self.assertEqual(page.by_id["process-table"].count("could not be measured"), len(report["process"]["process"]["info"]))

    def test_a_valid_report_without_log_lines_is_not_said_to_differ(self):
        page = self.render(self.text, "")
        self.assertIn("left no log lines", page.by_id["message"])
        self.assertNotIn("differs", page.by_id["message"])

    def test_impossible_figures_are_marked_and_any_number_is_read(self):
        report = copy.deepcopy(self.report)
        processes = report["process"]["process"]["info"]
        processes[0]["cpu_usage"] = 250
        processes[1]["cpu_usage"] = 1e308
        report["coreDevice"]["mem"]["totalPageFile"] = int("9" * 400)
        report["system"]["os"]["osBit"] = 16
        text = vantrel_wine.report_text(report)
        page = self.render(text)
        self.assertNotIn("not a JSON document", page.by_id["message"])
        self.assertIn("differs from a Vantrel report", page.by_id["message"])
        self.assertIn("250 is outside the possible range (0 to 100 %)", page.by_id["message"])
        table = page.by_id["process-table"]
        self.assertIn("250 (outside the possible range (0 to 100 %))", table)
        self.assertIn("1e+308 (outside the possible range (0 to 100 %))", table)
        self.assertIn("9" * 400 + " bytes (outside the possible range", page.by_id["memory"])
        self.assertIn("osBit 16 (not a possible value (32 or 64))", page.by_id["os-name"])
        self.assertNotIn("Infinity", page.text)

    def test_a_file_far_larger_than_any_report_is_shown_in_steps(self):
        report = copy.deepcopy(self.report)
        template = report["process"]["process"]["info"][0]
        report["process"]["process"]["info"] = [dict(template, name="crafted-%06d.exe" % i, cpu_usage=i % 97) for i in range(140000)]
        report["process"]["process"]["count"] = 140000
        text = vantrel_wine.report_text(report)
        self.assertGreater(len(text), 15000000)
        more = "document.getElementById('process-show-more').click();"
        page = self.render(text, script="\n".join([
            vp.capture("rows-first", "String(document.querySelectorAll('#process-table tbody tr').length)"),
            "document.querySelector('#process-table button[data-sort=cpu]').click();",
            vp.capture("top-after-sort", "document.querySelector('#process-table tbody td.num:nth-child(3)').textContent"),
            more, vp.capture("rows-more", "String(document.querySelectorAll('#process-table tbody tr').length)")]))
        self.assertIn("more than any report Vantrel.dll returns", page.by_id["message"])
        self.assertEqual(page.by_id["rows-first"], "2500")
        self.assertEqual(page.by_id["top-after-sort"], "96")
        self.assertEqual(page.by_id["rows-more"], "5000")
        self.assertIn("135000 more processes not shown (5000 of 140000 shown", page.by_id["process-more"])

    def test_a_long_value_is_shown_cut_with_its_length_and_copied_whole(self):
        report = copy.deepcopy(self.report)
        report["system"]["name"]["computerName"] = "A" * 400000
        report["process"]["process"]["info"][0]["name"] = "p" * 400000 + "\u202e.exe"
        script = "\n".join([
            "var written = null;",
            "Object.defineProperty(navigator, 'clipboard', {configurable: true, value: {writeText: function (text) {"
            " written = text; return Promise.resolve(); }}});",
            vp.capture("computer-first", "document.querySelector('#machine .long-value').textContent"),
            "document.querySelector('#machine .long-value .value-copy').click();",
            vp.capture("computer-copied", "String(written === 'A'.repeat(400000))"),
            "document.querySelector('#process-table .long-value .value-copy').click();",
            vp.capture("process-copied", "written.slice(399990)"),
            "document.querySelector('#machine .long-value .value-more').click();",
            vp.capture("computer-more", "document.querySelector('#machine .long-value').textContent.replace(/A+/, function (a) { return a.length + ' A'; })"),
            vp.capture("title-length", "String(document.title.length)")])
        page = self.render(vantrel_wine.report_text(report), script=script)
        first = page.by_id["computer-first"]
        self.assertTrue(first.startswith("A" * 400 + "\u2026 (400000 characters, the first 400 shown)"), first[390:480])
        self.assertNotIn("A" * 401, first)
        self.assertIn("(400005 characters, the first 400 shown)", page.by_id["process-table"])
        self.assertNotIn("p" * 401, page.by_id["process-table"])
        # Each can be copied whole, as the page shows it, or seen in steps.
        self.assertEqual(page.by_id["computer-copied"], "true")
        self.assertEqual(page.by_id["process-copied"], "pppppppppp\\u202E.exe")
        self.assertIn("4400 A\u2026 (400000 characters, the first 4400 shown)", page.by_id["computer-more"])
        self.assertLess(int(page.by_id["title-length"]), 120)

    def test_on_a_big_report_the_logs_reasons_and_block_chooser_are_near_the_top(self):
        report = copy.deepcopy(self.report)
        template = report["process"]["process"]["info"][0]
        report["process"]["process"]["info"] = [dict(template, name="worker-%04d.exe" % i) for i in range(1300)]
        report["process"]["process"]["count"] = 1300
        del report["net"]
        log = replace_line(self.log, "GetNetInfo cost", ["[ERROR]GetNetInfo fail, cost : 1 ms"])
        top = "String(Math.round(document.getElementById(%s).getBoundingClientRect().top + window.scrollY))"
        page = self.render(vantrel_wine.report_text(report), self.log + log, script="\n".join(
            [vp.capture(name + "-top", top % json.dumps(name)) for name in ("log-block", "absent-net", "log")]))
        # Within the first screen of 1366 x 768 (the log's own card is far below it).
        self.assertLess(int(page.by_id["log-block-top"]), 768)
        self.assertLess(int(page.by_id["absent-net-top"]), 768)
        self.assertGreater(int(page.by_id["log-top"]), 10000)
        self.assertIn("The log holds 2 calls", page.by_id["log-choice"])
        self.assertIn("[ERROR]GetNetInfo fail, cost : 1 ms", page.by_id["absent-net"])

    def test_an_escape_reads_left_to_right_inside_a_right_to_left_name(self):
        report = copy.deepcopy(self.report)
        report["system"]["name"]["computerName"] = "\u05de\u05d7\u05e9\u05d1 \u05d4\u05e0\u05d4\u05dc\u05ea \u202Eexe.txt"
        # Where each character of the name's escape is drawn, left to right.
        where = ("(function () { var e = Array.prototype.filter.call(document.querySelectorAll('.escape'), function (s) {"
                 " return s.textContent === '\\\\u202E'; })[0]; if (!e) return 'no escape';"
                 " var t = e.firstChild, r = document.createRange(), xs = [];"
                 " for (var i = 0; i < t.length; i++) { r.setStart(t, i); r.setEnd(t, i + 1); xs.push([t.data[i], r.getBoundingClientRect().left]); }"
                 " xs.sort(function (a, b) { return a[1] - b[1]; }); return xs.map(function (x) { return x[0]; }).join(''); })()")
        page = self.render(vantrel_wine.report_text(report), self.log, script=vp.capture("escape-order", where))
        self.assertEqual(page.by_id["escape-order"], "\\u202E")

    def test_an_adapter_type_is_not_broken_inside_its_name_at_1280(self):
        # An adapter's shortened address list: its note makes the addresses' column wide.
        adapter = self.report["net"]["networkCard"]["list"][-1]
        line = "[WARNING] report too long, 2000 of %d addresses of network adapter %d left out" % (
            len(adapter["IP"]["list"]) + 2000, adapter["ID"])
        path = os.path.join(self.dir, "report.html")
        with open(path, "w", encoding="utf-8") as f:
            f.write(vp.page_with(self.text, replace_line(self.log, "Finish getting devices info!", ["Finish getting devices info!", line])))
        page = vp.PageSession(path)
        self.addCleanup(page.close)
        page.call("Emulation.setDeviceMetricsOverride", width=1280, height=800, deviceScaleFactor=1, mobile=False)
        page.wait("document.getElementById('network-table') !== null")
        # The lines each type's text takes: one, as long as it fits beside the other columns.
        lines = json.loads(page.evaluate(
            "JSON.stringify(Array.prototype.map.call(document.querySelectorAll('#network-table tbody tr'), function (tr) {"
            " var r = document.createRange(); r.selectNodeContents(tr.cells[2]);"
            " return [tr.cells[2].textContent, new Set(Array.prototype.map.call(r.getClientRects(), function (b) { return Math.round(b.top); })).size]; }))"))
        self.assertTrue(lines)
        for text, count in lines:
            self.assertEqual(count, 1, text)

    def test_screenshot_of_a_real_report(self):
        path = os.path.join(self.dir, "report.html")
        with open(path, "w", encoding="utf-8") as f:
            f.write(vp.page_with(self.text, self.log))
        png = os.path.join(vantrel_wine.BUILD, "viewer-screenshot.png")
        if os.path.exists(png):
            os.remove(png)
        vp.screenshot(path, png)
        with open(png, "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\x89PNG\r\n\x1a\n"))
        # Width and height from the header: the window size asked for.
        self.assertEqual((int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")), (1280, 2400))


if __name__ == "__main__":
    unittest.main()
