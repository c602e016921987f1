"""The 64-bit build beside the 32-bit one, in one 64-bit prefix: the 64-bit
build's report describes the same machine as the 32-bit build's, which runs
there under WOW64 and sees the machine as a WOW64 process does.

Only the 64-bit build's tests run this (they know the 32-bit build through
VANTREL_BUILD32)."""
import os
import unittest

import vantrel_wine

# Wine starts a 64-bit program through start.exe, which waits for it; the
# hosts themselves are the only other processes of one report and not the other.
NOT_COMPARED = {"vantrel-query.exe", "start.exe"}


def process_names(report):
    return sorted(p["name"] for p in report["process"]["process"]["info"] if p["name"].lower() not in NOT_COMPARED)


def shape(item):
    """The keys of every object in the tree, with lists reduced to their first element's shape."""
    if isinstance(item, dict):
        return {key: shape(value) for key, value in item.items()}
    if isinstance(item, list):
        return [shape(item[0])] if item else []
    return type(item).__name__


def fixed_disk_facts(report):
    """The figures of the drives that do not move while the tests run."""
    disk = report["coreDevice"]["disk"]
    return disk["count"], [(d["name"], d["qwTotalBytes"], d["dwTotalCluster"], d["dwSectPerClust"], d["dwBytesPerSect"])
                           for d in disk["info"]]


class TwoBuildsOneMachine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if vantrel_wine.BITS != 64 or vantrel_wine.DIST32 is None:
            raise AssertionError("run by the 64-bit build's tests, with VANTREL_BUILD32 naming the 32-bit build")
        # run_query validates each report against the schema.
        _, cls.report32, _ = vantrel_wine.run_query(exe=os.path.join(vantrel_wine.DIST32, "vantrel-query.exe"))
        _, cls.report64, _ = vantrel_wine.run_query()

    def test_every_section_and_member_of_the_32_bit_report_is_there(self):
        self.assertEqual(list(self.report64), ["media", "process", "coreDevice", "system", "net", "devices"])
        self.assertEqual(list(self.report64), list(self.report32))
        for key in self.report32:
            with self.subTest(key):
                self.assertEqual(shape(self.report64[key]), shape(self.report32[key]))

    def test_both_describe_the_same_machine(self):
        a, b = self.report64, self.report32
        self.assertEqual(process_names(a), process_names(b))
        self.assertGreater(len(process_names(a)), 3)
        self.assertEqual(fixed_disk_facts(a), fixed_disk_facts(b))
        for key in ("vendor", "brand", "num"):
            self.assertEqual(a["coreDevice"]["cpu"][key], b["coreDevice"]["cpu"][key], key)
        for key in ("pageSize", "totalPhys", "totalPageFile"):
            self.assertEqual(a["coreDevice"]["mem"][key], b["coreDevice"]["mem"][key], key)
        self.assertEqual(a["system"], b["system"])
        self.assertEqual(a["net"], b["net"])
        self.assertEqual(a["media"], b["media"])
        self.assertEqual(a["devices"], b["devices"])

    def test_64_bit_build_reports_a_64_bit_windows_and_its_own_address_space(self):
        system = self.report64["system"]
        self.assertEqual(system["os"]["osBit"], 64)
        self.assertEqual(system["dir"]["sysDir"].lower(), "c:\\windows\\system32")
        self.assertEqual(system["dir"]["winDir"].lower(), "c:\\windows")
        cpu = self.report64["coreDevice"]["cpu"]
        self.assertEqual((cpu["arch"], cpu["type"]), ("AMD, 64 bits", ""))
        self.assertRegex(self.report64["coreDevice"]["mem"]["totalVirtual"], r"^\d{4,}\.\d\d GB$")

    def test_32_bit_build_under_wow64(self):
        system = self.report32["system"]
        # IsWow64Process, from kernel32 of the (redirected) system directory, says TRUE.
        self.assertEqual(system["os"]["osBit"], 64)
        # GetSystemDirectoryA names system32 to a WOW64 process too, as on Windows,
        # where the file system redirects it to SysWOW64.
        self.assertEqual(system["dir"]["sysDir"].lower(), "c:\\windows\\system32")
        self.assertEqual(system["dir"]["winDir"].lower(), "c:\\windows")
        cpu = self.report32["coreDevice"]["cpu"]
        self.assertTrue(cpu["arch"].startswith("Intel x86, CPU vendor is "), cpu["arch"])
        self.assertTrue(cpu["type"].startswith("Pentium, Cpu Model "), cpu["type"])
        # The address space of a 32-bit process without large-address awareness.
        self.assertEqual(self.report32["coreDevice"]["mem"]["totalVirtual"], "2.00 GB")


if __name__ == "__main__":
    unittest.main()
