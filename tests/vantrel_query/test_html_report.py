"""vantrel-query.exe --html FILE under Wine: the viewer page it writes, with
the call's report and log block embedded, rendered by headless Chromium. The
real DLL gives a real report; a stand-in DLL (canned_vantrel.cpp) gives the
reports and log blocks the real machine cannot (hostile names, sections
missing, the largest report)."""
import json
import os
import re
import unittest

import report_log
import test_text
import vantrel_wine
import viewer_page as vp

BLOCK = re.compile(r'<script type="(application/json|text/plain)" id="(vantrel-report|vantrel-log)"([^>]*)>(.*?)</script>', re.S)


def embedded_blocks(page_bytes):
    """The two data blocks of a written page: (report text, log text)."""
    page = page_bytes.decode("utf-8")
    blocks = {m.group(2): (m.group(3), m.group(4)) for m in BLOCK.finditer(page)}
    attrs, log = blocks["vantrel-log"]
    assert 'data-encoding="json"' in attrs, attrs
    for _, body in blocks.values():
        assert "<" not in body, "a '<' inside a data block"
    return json.loads(blocks["vantrel-report"][1]), json.loads(log)


def log_block(lines):
    """One call's block as the library writes it: CR LF lines and an empty line."""
    return ("\r\n".join(lines) + "\r\n\r\n").encode("utf-8")


def canned_log(stage_lines, too_long=()):
    """A block with these stage lines; the too-long warnings stand after
    "Finish getting devices info!", where the library writes them."""
    head = ["2026/12/22  15: 8:13", " Begin detect_query", "Create all cJson Objects cost : 0 ms"]
    tail = ["Finish transforming char to wchar_t, cost : 0 ms", "Return, all cost : 1012 ms"]
    return log_block(head + stage_lines + ["Finish getting devices info!"] + list(too_long) + tail)


class HtmlFromTheRealDll(vp.ViewerTest):
    def test_page_of_the_last_call_with_its_log_block(self):
        # A block from an earlier run is in the log already.
        with open(os.path.join(self.dir, vantrel_wine.LOG_NAME), "wb") as f:
            f.write(canned_log(["GetMediaDeviceInfo cost : 1 ms"]))
        text, report, _ = vantrel_wine.run_query(["--repeat", "2", "--html", "report.html"], cwd=self.dir)
        page_path = os.path.join(self.dir, "report.html")
        with open(page_path, "rb") as f:
            embedded_report, embedded_log = embedded_blocks(f.read())
        self.assertEqual(embedded_report, json.loads(text))
        with open(os.path.join(self.dir, vantrel_wine.LOG_NAME), "rb") as f:
            blocks = report_log.split_blocks(f.read())
        self.assertEqual(len(blocks), 3)
        self.assertEqual(embedded_log, "\r\n".join(blocks[-1]) + "\r\n\r\n")
        report_log.check_block(embedded_log[:-4].split("\r\n"), report)
        page = vp.render_file(page_path)
        vp.check_shows_report(self, page, report)
        self.assertIn(blocks[-1][0], page.by_id["log-text"])
        self.assertEqual(page.by_id["log-text"].count("Begin detect_query"), 1)
        self.assertNotIn("holds", page.by_id["log"])

    def test_double_byte_host_name_and_page_path(self):
        locale, name = test_text.CASES[1]
        exe = vantrel_wine.host_copy(name, self.dir)
        page_name = "\u30ec\u30dd\u30fc\u30c8.html"
        text, report, _ = vantrel_wine.run_query(["--html", page_name], exe=exe, cwd=self.dir,
                                                 env={"LC_ALL": locale, "LOCPATH": vantrel_wine.LOCALES})
        self.assertIn(name, [p["name"] for p in report["process"]["process"]["info"]])
        page = vp.render_file(os.path.join(self.dir, page_name))
        vp.check_shows_report(self, page, report)

    def test_hostile_user_name_from_the_real_path(self):
        # Wine takes the user name from USER (what follows its last slash).
        name = vp.HOSTILE_NAMES[0]
        text, report, _ = vantrel_wine.run_query(["--html", "report.html"], cwd=self.dir, env={"USER": name})
        self.assertEqual(report["system"]["name"]["userName"], name)
        page = vp.render_file(os.path.join(self.dir, "report.html"))
        vp.check_shows_report(self, page, report)
        vp.check_nothing_ran(self, page, [name])
        self.assertIn(name, page.by_id["machine"])


class HtmlFromGivenReports(vp.ViewerTest):
    """The host with the stand-in DLL: the page carries whatever report and log it is given."""

    def write_page(self, report_text, log_bytes):
        exe = vantrel_wine.canned_host(self.dir, report_text, log_bytes)
        result = vantrel_wine.wine([exe, "--html", "page.html"], cwd=self.dir)
        self.assertEqual(result.stdout.decode("utf-8"), report_text + "\n")
        path = os.path.join(self.dir, "page.html")
        # Standard error says where the page is, as an absolute path.
        self.assertIn(("vantrel-query: viewer page written to %s\r\n" % vantrel_wine.windows_path(path)).encode("utf-8"),
                      result.stderr)
        with open(path, "rb") as f:
            embedded_report, embedded_log = embedded_blocks(f.read())
        self.assertEqual(embedded_report, json.loads(report_text))
        self.assertEqual(embedded_log, log_bytes.decode("utf-8"))
        return vp.render_file(path)

    def test_hostile_names_in_report_and_log(self):
        names = vp.HOSTILE_NAMES
        report = {
            "process": {"process": {"count": len(names), "info": [{"name": n, "cpu_usage": 1, "mem": "1.00 MB", "vmem": "0 B"} for n in names]},
                        "totalCpuUsage": 5, "phyMemUsage": 7},
            "system": {"os": {"osVersion": names[1], "osBit": 32}, "name": {"computerName": names[0], "userName": names[2]},
                       "dir": {"sysDir": names[3], "winDir": names[4]}},
            "devices": [{"class": names[0], "desc": names[1], "guid": names[2], "list": names}],
        }
        log = canned_log(["[ERROR] GetAudioInfo fail", "[ERROR] GetMediaDeviceInfo fail, cost : 3 ms",
                          "GetProcessInfo cost : 1001 ms", "[ERROR] GetCoreDeviceInfo fail, cost : 0 ms",
                          "GetOSSystemInfo cost : 0 ms", "</script><!--<script>" + names[0], "[ERROR]GetNetInfo fail, cost : 1 ms",
                          "GetAllDeviceInfo cost : 0 ms"])
        page = self.write_page(vantrel_wine.report_text(report), log)
        vp.check_nothing_ran(self, page, names)
        vp.check_reasons(self, page, {"media": ["[ERROR] GetAudioInfo fail"], "net": ["</script><!--<script>" + names[0]]})
        self.assertIn("</script><!--<script>" + names[0], page.by_id["log-text"])

    def test_sections_missing_and_the_largest_report(self):
        processes = []
        report = {"process": {"process": {"count": 0, "info": processes}, "totalCpuUsage": 0, "phyMemUsage": 3},
                  "coreDevice": {"disk": {"info": [{"name": "C:\\", "qwTotalBytes": "9.50 GB", "qwFreeBytes": "1.25 GB",
                                                    "dwTotalCluster": 2490368, "dwFreeCLusters": 327680,
                                                    "dwSectPerClust": 8, "dwBytesPerSect": 512}], "count": 1},
                                 "cpu": {"vendor": "GenuineIntel", "brand": "\u30c6\u30b9\u30c8 CPU", "type": "t", "arch": "a",
                                         "freq": 3.1, "num": 4},
                                 "mem": {"pageSize": "4.00 KB", "totalPhys": "8.00 GB", "availPhys": "2.00 GB",
                                         "totalVirtual": "2.00 GB", "availVirtual": "1.50 GB",
                                         "totalPageFile": 17179869184, "availPageFile": 4294967296}},
                  "system": {"os": {"osVersion": "Windows 7 Service Pack 1", "osBit": 64},
                             "name": {"computerName": "\u30b5\u30fc\u30d0\u30fc", "userName": "\u7ba1\u7406\u8005"},
                             "dir": {"sysDir": "C:\\Windows\\system32", "winDir": "C:\\Windows"}}}

        def text():
            return vantrel_wine.report_text(report)
        while len(text()) < vp.REPORT_MAX_UNITS - 200:
            processes.append({"name": "\u8868\u793a%05d.exe" % len(processes), "cpu_usage": len(processes) % 7,
                              "mem": "%d.00 MB" % (len(processes) % 50), "vmem": "0 B"})
        report["process"]["process"]["count"] = len(processes)
        processes[-1]["name"] += "x" * (vp.REPORT_MAX_UNITS - len(text()))
        self.assertEqual(len(text()), vp.REPORT_MAX_UNITS)
        log = canned_log(["[ERROR] GetAudioInfo fail", "[ERROR] GetMediaDeviceInfo fail, cost : 3 ms",
                          "GetProcessInfo cost : 1001 ms", "GetCoreDeviceInfo cost : 2 ms", "GetOSSystemInfo cost : 0 ms",
                          "GetNetInfo cost : 1 ms", "GetAllDeviceInfo cost : 0 ms"],
                         too_long=['[WARNING] report too long, "devices" left out',
                                   '[WARNING] report too long, "net" left out'])
        page = self.write_page(text(), log)
        vp.check_shows_report(self, page, report)
        vp.check_reasons(self, page, {"media": ["[ERROR] GetAudioInfo fail", "[ERROR] GetMediaDeviceInfo fail, cost : 3 ms"],
                                      "net": ['[WARNING] report too long, "net" left out'],
                                      "devices": ['[WARNING] report too long, "devices" left out']})
        self.assertIn("\u30b5\u30fc\u30d0\u30fc", page.by_id["machine"])
        self.assertIn("3.1 GHz", page.by_id["machine"])
        self.assertIn("available 4294967296 bytes (\u2248 4.00 GB) of 17179869184 bytes (\u2248 16.00 GB)", page.by_id["memory"])


if __name__ == "__main__":
    unittest.main()
