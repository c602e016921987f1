"""The "coreDevice" and "system" sections on Wine's real Win32 API, compared
with what Linux reports about the same machine; and the host program
vantrel-query.exe itself: its command line, its exit statuses and what it
says when a report cannot be written."""
import getpass
import glob
import os
import re
import shutil
import socket
import unittest

import vantrel_wine

UNITS = {"B": 1.0, "KB": 1024.0, "MB": 1024.0 ** 2, "GB": 1024.0 ** 3}

# What Wine reports to a program per version setting (platform id 2 in every
# case), through RtlGetVersion, and the name the naming table gives it:
#   winxp  5.1 "Service Pack 3", suite mask 0x100 (single-user Terminal
#          Services, as a real XP sets it): Professional, no Embedded bit;
#   vista  6.0 "Service Pack 2", mask 0x100, workstation: no Home bit;
#   win7   6.1 "Service Pack 1", product type 3 (a server, Wine's quirk of the
#          per-program setting): the 2008 R2 name;
#   win2008r2  6.1 "Service Pack 1" as a workstation: the Windows 7 name;
#   win8, win81, win10  6.2, 6.3 and 10.0 without a service pack, although
#          GetVersionExA tells a program without a manifest 6.2 for all three.
OS_VERSION_TEXTS = {
    "winxp": "Windows XP Professional Service Pack 3",
    "vista": "Windows Vista Service Pack 2",
    "win7": "Windows Server 2008 R2 Service Pack 1",
    "win2008r2": "Windows 7 Service Pack 1",
    "win8": "Windows 8 ",
    "win81": "Windows 8.1 ",
    "win10": "Windows 10 ",
}


def size_in_bytes(text):
    """Parses a byte-size text ("251.97 GB") into (bytes, half a step of its last digit)."""
    match = re.fullmatch(r"(\d+(?:\.\d\d)?) (B|KB|MB|GB)", text)
    if match is None:
        raise AssertionError("not a byte-size text: %r" % text)
    unit = UNITS[match.group(2)]
    half_step = 0.5 if match.group(2) == "B" else 0.005
    return float(match.group(1)) * unit, half_step * unit


def cpuinfo_field(name):
    with open("/proc/cpuinfo") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key.strip() == name:
                return value.strip()
    raise AssertionError("no %s in /proc/cpuinfo" % name)


def processor_clock_range_mhz():
    """The lowest and highest clock Linux reports for the processors: every
    "cpu MHz" of /proc/cpuinfo and the hardware limits of frequency scaling
    where the kernel has them. The time-stamp counter runs at the nominal
    clock, which lies within them."""
    with open("/proc/cpuinfo") as f:
        figures = [float(line.partition(":")[2]) for line in f if line.partition(":")[0].strip() == "cpu MHz"]
    for name in ("cpuinfo_min_freq", "cpuinfo_max_freq"):
        for path in glob.glob("/sys/devices/system/cpu/cpu*/cpufreq/" + name):
            with open(path) as f:
                figures.append(int(f.read()) / 1000.0)
    if not figures:
        raise AssertionError("Linux reports no processor clock")
    return min(figures), max(figures)


def mem_total_bytes():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no MemTotal in /proc/meminfo")


def drive_folders():
    """Drive letter ("C") to the Linux folder it maps to, from the prefix's dosdevices."""
    dosdevices = os.path.join(vantrel_wine.BUILD, "wineprefix", "dosdevices")
    folders = {}
    for entry in os.listdir(dosdevices):
        if re.fullmatch(r"[a-z]:", entry):
            target = os.path.realpath(os.path.join(dosdevices, entry))
            if os.path.isdir(target):
                folders[entry[0].upper()] = target
    return folders


class HostSections(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.text, cls.report, cls.log = vantrel_wine.run_query_with_log()

    def section(self, key):
        self.assertIn(key, self.report)
        return self.report[key]

    def assertSizeText(self, text, expected_bytes, what):
        value, tolerance = size_in_bytes(text)
        self.assertLessEqual(abs(value - expected_bytes), tolerance + 1, "%s: %s for %d bytes" % (what, text, expected_bytes))

    def test_processor_is_the_host_processor(self):
        cpu = self.section("coreDevice")["cpu"]
        self.assertEqual(cpu["vendor"], cpuinfo_field("vendor_id"))
        self.assertEqual(cpu["brand"].strip(), cpuinfo_field("model name"))
        self.assertEqual(cpu["num"], os.cpu_count())
        if vantrel_wine.BITS == 64:
            # A 64-bit process is told the x64 architecture (9) and the processor
            # type 8664, which the type table does not name.
            self.assertEqual(cpu["arch"], "AMD, 64 bits")
            self.assertEqual(cpu["type"], "")
            return
        # Wine reports the family as the processor level and model and stepping
        # in the revision, as a Pentium-class processor.
        self.assertEqual(cpu["arch"], "Intel x86, CPU vendor is %s" % cpuinfo_field("cpu family"))
        self.assertEqual(cpu["type"], "Pentium, Cpu Model %s, Stepping %s" % (cpuinfo_field("model"), cpuinfo_field("stepping")))

    def test_freq_is_the_processor_clock_counted_across_the_pause(self):
        match = re.search(r'\n\t\t\t"freq":\t([^,\n]+),\n', self.text)
        self.assertIsNotNone(match, "no freq in the cpu object")
        printed = match.group(1)
        # The number rules: a whole number as an integer, else six decimals.
        self.assertRegex(printed, r"^(\d+|\d+\.\d{6})$")
        freq = self.section("coreDevice")["cpu"]["freq"]
        # Whole GHz and the truncated hundredths, one hundredth up: the counted
        # cycles D satisfy D / 1e9 < freq <= D / 1e9 + 0.01.
        self.assertAlmostEqual(freq * 100, round(freq * 100), delta=1e-3)
        # The pause lasts at least its 1000 ms (Wine may end it a little
        # early) and at most the process stage of the log, however loaded the
        # machine is; the counter runs at a clock Linux reports.
        stage = re.search(r"\r\nGetProcessInfo cost : (\d+) ms\r\n", self.log)
        self.assertIsNotNone(stage, self.log)
        pause_at_most_s = (int(stage.group(1)) + 20) / 1000.0
        low_mhz, high_mhz = processor_clock_range_mhz()
        print("freq %s GHz; Linux reports %.0f to %.0f MHz; process stage %s ms"
              % (printed, low_mhz, high_mhz, stage.group(1)))
        self.assertGreater(freq, low_mhz * 0.99 / 1000.0)
        self.assertLessEqual(freq, high_mhz * pause_at_most_s / 1000.0 + 0.01)

    def test_every_fixed_drive_has_the_totals_of_its_folder(self):
        disk = self.section("coreDevice")["disk"]
        folders = drive_folders()
        names = [entry["name"] for entry in disk["info"]]
        self.assertIn("C:\\", names)
        self.assertIn("Z:\\", names)
        self.assertEqual(disk["count"], len(folders))
        for entry in disk["info"]:
            with self.subTest(entry["name"]):
                self.assertRegex(entry["name"], r"^[A-Z]:\\$")
                stat = os.statvfs(folders[entry["name"][0]])
                total = stat.f_blocks * stat.f_frsize
                self.assertSizeText(entry["qwTotalBytes"], total, "qwTotalBytes")
                cluster_total = entry["dwTotalCluster"] * entry["dwSectPerClust"] * entry["dwBytesPerSect"]
                self.assertSizeText(entry["qwTotalBytes"], cluster_total, "clusters")
                free, _ = size_in_bytes(entry["qwFreeBytes"])
                self.assertLessEqual(free, total)
                self.assertLessEqual(entry["dwFreeCLusters"], entry["dwTotalCluster"])

    def test_memory_figures(self):
        mem = self.section("coreDevice")["mem"]
        self.assertSizeText(mem["pageSize"], os.sysconf("SC_PAGE_SIZE"), "pageSize")
        self.assertSizeText(mem["totalPhys"], mem_total_bytes(), "totalPhys")
        if vantrel_wine.BITS == 64:
            # The user address space of a 64-bit process: 8 TB up to Windows 8,
            # 128 TB from Windows 8.1 on (and under Wine); never within 4 GB.
            total_virtual = size_in_bytes(mem["totalVirtual"])[0]
            self.assertGreater(total_virtual, 4 * 1024 ** 3)
            self.assertLessEqual(total_virtual, 128 * 1024 ** 4)
        else:
            # A 32-bit process without large-address awareness has 2 GB.
            self.assertSizeText(mem["totalVirtual"], 2 * 1024 ** 3, "totalVirtual")
        self.assertIsInstance(mem["totalPageFile"], int)
        self.assertLessEqual(mem["availPageFile"], mem["totalPageFile"])
        self.assertLessEqual(size_in_bytes(mem["availPhys"])[0], size_in_bytes(mem["totalPhys"])[0])

    def test_system_section_names_this_machine(self):
        system = self.section("system")
        self.assertEqual(list(system), ["os", "name", "dir"])
        # The 32-bit build in a 32-bit prefix: no WOW64; the 64-bit build: 64 always.
        self.assertEqual(system["os"]["osBit"], vantrel_wine.BITS)
        self.assertEqual(system["name"]["computerName"].upper(), socket.gethostname().split(".")[0][:15].upper())
        self.assertEqual(system["name"]["userName"], getpass.getuser())
        self.assertEqual(system["dir"]["sysDir"].lower(), "c:\\windows\\system32")
        self.assertEqual(system["dir"]["winDir"].lower(), "c:\\windows")


# A report the stand-in DLL hands to the host.
CANNED_REPORT = '{\n\t"system":\t{\n\t\t"os":\t{\n\t\t\t"osVersion":\t"Windows 7 ",\n\t\t\t"osBit":\t32\n\t\t}\n\t}\n}'


class QueryHostCommandLine(vantrel_wine.TempDirTest):
    def run_host(self, args, **kwargs):
        return vantrel_wine.wine([os.path.join(vantrel_wine.DIST, "vantrel-query.exe")] + list(args),
                                 cwd=self.dir, check=False, **kwargs)

    def test_help_lists_the_flags_and_exit_statuses(self):
        for flag in ("/?", "-h", "--help"):
            with self.subTest(flag):
                result = self.run_host([flag])
                self.assertEqual(result.returncode, 0, result.stderr)
                help_text = result.stdout.decode("utf-8")
                self.assertIn("usage: vantrel-query.exe [--repeat N] [--save-each DIR] [--stats] [--html FILE]\n", help_text)
                for entry in ("--repeat N ", "--save-each DIR ", "--stats ", "--html FILE ", "/?, -h, --help "):
                    self.assertIn("\n  " + entry, help_text)
                for status in ("0  success", "1  bad arguments", "2  the DLL cannot be loaded",
                               "3  the DLL has no detect_query", "4  a report file cannot be written"):
                    self.assertIn("\n  %s" % status, help_text)
                self.assertFalse(os.path.exists(os.path.join(self.dir, vantrel_wine.LOG_NAME)))

    def test_rejected_arguments_are_named_and_nothing_is_called(self):
        whole_number = "--repeat takes a whole number from 1 to 2147483647, not "
        cases = [
            (["--bogus"], 'unknown argument "--bogus" (vantrel-query.exe --help lists the flags)'),
            (["--repeat", "2x"], whole_number + '"2x"'),
            (["--repeat", "99999999999"], whole_number + '"99999999999"'),
            (["--repeat", "4294967297"], whole_number + '"4294967297"'),
            (["--repeat", ""], whole_number + '""'),
            (["--html", ""], "--html needs a file name, not an empty text"),
            (["--save-each", ""], "--save-each needs a folder name, not an empty text"),
            (["--stats", "--html"], "--html needs a value: --html FILE"),
        ]
        for args, message in cases:
            with self.subTest(args):
                result = self.run_host(args)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr, ("vantrel-query: %s\r\n" % message).encode("utf-8"))
                self.assertEqual(result.stdout, b"")
                self.assertFalse(os.path.exists(os.path.join(self.dir, vantrel_wine.LOG_NAME)))

    def test_a_dll_of_the_other_build_is_named_as_such(self):
        if vantrel_wine.BITS == 64:
            other, this_build, other_build = vantrel_wine.DIST32, "64-bit (x86-64)", "32-bit"
        else:
            other, this_build, other_build = os.path.join(vantrel_wine.BUILD, "x64", "dist"), "32-bit (x86)", "64-bit"
        exe = os.path.join(self.dir, "vantrel-query.exe")
        shutil.copy(os.path.join(vantrel_wine.DIST, "vantrel-query.exe"), exe)
        shutil.copy(os.path.join(other, "Vantrel.dll"), self.dir)
        result = vantrel_wine.wine([exe], cwd=self.dir, check=False)
        self.assertEqual(result.returncode, 2)
        dll = vantrel_wine.windows_path(os.path.join(self.dir, "Vantrel.dll"))
        self.assertIn(("vantrel-query: cannot load %s (error 193: Bad EXE format for the file): it is not a %s DLL, "
                       "most likely the %s build's" % (dll, this_build, other_build)).encode("utf-8"), result.stderr)


class QueryHostWrites(vantrel_wine.TempDirTest):
    """The host with the stand-in DLL, writing where writes fail: the report
    still goes to standard output, the exit status is 4 and standard error
    names what could not be written, with the system's reason."""

    def setUp(self):
        super().setUp()
        self.exe = vantrel_wine.canned_host(self.dir, CANNED_REPORT)

    def run_host(self, args, **kwargs):
        return vantrel_wine.wine([self.exe] + list(args), cwd=self.dir, check=False, **kwargs)

    def assertReportPrintedAndStatus4(self, result, message):
        self.assertEqual(result.returncode, 4, result.stderr)
        self.assertEqual(result.stdout.decode("utf-8"), CANNED_REPORT + "\n")
        self.assertIn(("vantrel-query: %s\r\n" % message).encode("utf-8"), result.stderr)

    def test_standard_output_on_a_full_device(self):
        # Wine hands the Unix standard output to the program; the write fails
        # with ERROR_DISK_FULL.
        with open("/dev/full", "wb") as full:
            result = self.run_host([], stdout=full)
        self.assertEqual(result.returncode, 4, result.stderr)
        self.assertIn(b"vantrel-query: cannot write the report to standard output (error 112: Disk full)\r\n",
                      result.stderr)

    def test_a_file_on_a_full_device(self):
        saves = os.path.join(self.dir, "saves")
        os.mkdir(saves)
        os.symlink("/dev/full", os.path.join(saves, "report-2.json"))
        os.symlink("/dev/full", os.path.join(self.dir, "page.html"))
        result = self.run_host(["--repeat", "3", "--save-each", vantrel_wine.windows_path(saves), "--html", "page.html"])
        failed = vantrel_wine.windows_path(os.path.join(saves, "report-2.json"))
        self.assertReportPrintedAndStatus4(
            result, "cannot write %s (error 112: Disk full); the later reports are not saved" % failed)
        self.assertIn(b"vantrel-query: cannot write the viewer page page.html (error 112: Disk full)\r\n", result.stderr)
        self.assertNotIn(b"viewer page written", result.stderr)
        with open(os.path.join(saves, "report-1.json"), encoding="utf-8") as f:
            self.assertEqual(f.read(), CANNED_REPORT)
        self.assertFalse(os.path.exists(os.path.join(saves, "report-3.json")))

    def test_bad_output_paths_are_found_before_the_first_call(self):
        os.mkdir(os.path.join(self.dir, "taken.html"))
        with open(os.path.join(self.dir, "plain-file"), "w") as f:
            f.write("not a folder")
        missing = vantrel_wine.windows_path(os.path.join(self.dir, "missing"))
        plain = vantrel_wine.windows_path(os.path.join(self.dir, "plain-file"))
        cases = [
            (["--html", "C:\\nonexistent\\p.html"], "cannot write the viewer page C:\\nonexistent\\p.html (error 3: Path not found)"),
            (["--html", "taken.html"], "cannot write the viewer page taken.html (error 5: Access denied)"),
            (["--save-each", missing], "cannot write into %s (error 2: File not found)" % missing),
            (["--save-each", plain], "cannot write into %s (error 267: Directory name invalid)" % plain),
        ]
        for args, message in cases:
            with self.subTest(args):
                result = self.run_host(["--repeat", "2", "--stats"] + args)
                self.assertReportPrintedAndStatus4(result, message)
                errors = result.stderr.decode("utf-8")
                # Said once, before the first call's figures.
                self.assertEqual(errors.count("vantrel-query: "), 1, errors)
                self.assertLess(errors.index(message), errors.index("call 1: "))
                self.assertIn("call 2: ", errors)
                self.assertEqual(sorted(os.listdir(self.dir)),
                                 sorted(["canned_log.txt", "canned_report.json", "plain-file", "taken.html", "Vantrel.dll",
                                         "vantrel-query.exe", vantrel_wine.LOG_NAME]))


class OsVersionPerWindowsVersion(vantrel_wine.TempDirTest):
    def test_os_version_text_of_what_wine_reports(self):
        for version, expected in OS_VERSION_TEXTS.items():
            with self.subTest(version):
                name = "vantrel-host-%s.exe" % version
                _, report, _ = vantrel_wine.run_query_as_windows(version, name, self.dir)
                self.assertEqual(report["system"]["os"]["osVersion"], expected)
                self.assertEqual(report["system"]["os"]["osBit"], vantrel_wine.BITS)


if __name__ == "__main__":
    unittest.main()
