"""The viewer's browser-free logic (viewer/src, run by Node.js) on what the
real host writes: a page of vantrel-query.exe --html read back as data (with
the real DLL and with the stand-in DLL's hostile names), and two reports of
this machine taken one call apart compared."""
import json
import os
import shutil
import subprocess
import unittest

import test_html_report
import vantrel_wine
import viewer_page as vp

NODE = shutil.which("node") or shutil.which("nodejs")
HELPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "viewer_logic.js")


def viewer_logic(*args):
    result = subprocess.run([NODE, HELPER] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if result.returncode != 0:
        raise AssertionError("viewer_logic.js %s: %s" % (args[0], result.stderr.decode(errors="replace")))
    return json.loads(result.stdout)


class ReceivedPage(vantrel_wine.TempDirTest):
    def test_page_of_the_real_dll(self):
        text, report, _ = vantrel_wine.run_query(["--html", "page.html"], cwd=self.dir)
        with open(os.path.join(self.dir, vantrel_wine.LOG_NAME), "rb") as f:
            log = f.read().decode("utf-8")
        page = viewer_logic("page", os.path.join(self.dir, "page.html"))
        self.assertEqual(page["problems"], [])
        self.assertEqual(json.loads(page["reportText"]), report)
        self.assertEqual(page["logText"], log)

    def test_page_with_hostile_names(self):
        names = vp.HOSTILE_NAMES
        report = json.dumps({"system": {"os": {"osVersion": names[1], "osBit": 32},
                                        "name": {"computerName": names[0], "userName": names[3]},
                                        "dir": {"sysDir": names[4], "winDir": names[2]}},
                             "devices": [{"class": names[0], "desc": names[1], "guid": names[2], "list": names}]},
                            indent="\t", ensure_ascii=False)
        log = test_html_report.canned_log(["[ERROR] " + n for n in names])
        host = vantrel_wine.canned_host(self.dir, report, log)
        vantrel_wine.wine([host, "--html", "page.html"], cwd=self.dir)
        page = viewer_logic("page", os.path.join(self.dir, "page.html"))
        self.assertEqual(page["problems"], [])
        self.assertEqual(json.loads(page["reportText"]), json.loads(report))
        self.assertEqual(page["logText"], log.decode("utf-8"))


class SameMachineTwice(vantrel_wine.TempDirTest):
    def test_no_change_in_the_first_group(self):
        paths = []
        for i in range(2):
            text, _, _ = vantrel_wine.run_query()
            paths.append(os.path.join(self.dir, "report-%d.json" % i))
            with open(paths[-1], "w", encoding="utf-8") as f:
                f.write(text)
        result = viewer_logic("compare", *paths)
        self.assertEqual((result["onlyInOld"], result["onlyInNew"], result["facts"]), ([], [], []),
                         json.dumps(result, indent=1))


if __name__ == "__main__":
    unittest.main()
