"""The device class inventory on the real platform: Wine's setup API.

Wine's CM_Enumerate_Classes is a stub that answers CR_NO_SUCH_VALUE at index
0, so the walk ends at once with an empty section; the lookups it is built
from are checked against the prefix's own device registry."""
import json
import os
import re
import unittest

import vantrel_wine

GUID_TEXT = re.compile(r"^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$")
DISPLAY_GUID = "{4D36E968-E325-11CE-BFC1-08002BE10318}"
HOST = os.path.join(vantrel_wine.TEST_BIN, "devclass_real_host.exe")


def registry_names_of_class(workdir, class_guid):
    """Names of the device instances of a class in the prefix's Enum key:
    the friendly name, else the description."""
    export = os.path.join(workdir, "enum.reg")
    vantrel_wine.wine(["reg", "export", "HKLM\\System\\CurrentControlSet\\Enum", "Z:" + export.replace("/", "\\"),
                       "/y"], cwd=workdir)
    with open(export, "rb") as f:
        text = f.read().decode("utf-16")
    names = []
    for block in text.split("\r\n\r\n"):
        values = dict(re.findall(r'^"(\w+)"="(.*)"\r?$', block, re.M))
        if values.get("ClassGUID", "").upper() == class_guid:
            names.append(values.get("FriendlyName", values.get("DeviceDesc")))
    return names


class DeviceClassSection(vantrel_wine.TempDirTest):
    def check_entries(self, devices):
        self.assertIsInstance(devices, list)
        for entry in devices:
            self.assertEqual(list(entry), ["class", "desc", "guid", "list"])
            self.assertRegex(entry["guid"], GUID_TEXT)
            self.assertGreaterEqual(len(entry["list"]), 1)
            self.assertTrue(all(isinstance(name, str) and name for name in entry["list"]))

    def test_section_is_present_and_well_formed(self):
        text, report, result = vantrel_wine.run_query(cwd=self.dir, env={"WINEDEBUG": "-all,fixme+setupapi"})
        self.assertEqual(list(report)[-1], "devices")
        devices = report["devices"]
        self.check_entries(devices)
        stub_calls = re.findall(rb"fixme:setupapi:CM_Enumerate_Classes (\d+) ", result.stderr)
        if stub_calls or not devices:
            # An empty section only where Wine's stub ended the class list at
            # index 0: asked once, nothing listed.
            self.assertEqual(stub_calls, [b"0"], "an empty section, and Wine's stub line not seen: %r"
                             % result.stderr[-2000:])
            self.assertEqual(devices, [])
            self.assertTrue(text.endswith('\n\t"devices":\t[]\n}'))
        with open(os.path.join(self.dir, vantrel_wine.LOG_NAME), "rb") as f:
            log = f.read()
        self.assertRegex(log, rb"\r\nGetAllDeviceInfo cost : \d+ ms\r\nFinish getting devices info!\r\n")

    def test_lookups_on_the_real_setup_api(self):
        out = vantrel_wine.wine([HOST, "Display", "NoSuchClass"], cwd=self.dir, timeout=60).stdout.decode()
        lines = out.splitlines()
        found = []
        for line in lines:
            if line.startswith("name Display "):
                _, _, index, status, name = (line.split(" ", 4) + [""])[:5]
                if status == "-1":
                    self.assertEqual(name, "")
                    break
                self.assertEqual(status, "0", line)
                found.append(name)
        self.assertEqual(found, registry_names_of_class(self.dir, DISPLAY_GUID))
        self.assertGreaterEqual(len(found), 1)
        self.assertEqual([l for l in lines if l.startswith("name NoSuchClass ")],
                         ["name NoSuchClass %d -1 " % i for i in range(3)])
        # CM_Enumerate_Classes ends the list at once under Wine.
        self.assertIn("class 0 -1 0", lines)
        entry = out[out.index("entry ") + len("entry "):]
        self.assertIn('"guid":\t"%s"' % DISPLAY_GUID, entry)
        # The section's own checks, which the stub keeps from seeing an entry
        # in the report: on this one, its list filled as the walk fills it,
        # with the names the lookups gave.
        entries = json.loads(entry)
        self.assertEqual([(e["class"], e["guid"], e["list"]) for e in entries], [("Display", DISPLAY_GUID, [])])
        entries[0]["list"] = found
        self.check_entries(entries)


if __name__ == "__main__":
    unittest.main()
