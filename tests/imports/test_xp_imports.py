"""The check itself, on small files built for it: a function from after the
target's Windows fails it, whether or not the headers hide it; XP's own
functions and a program's runtime start-up pass; a list out of date and a PE
header version above the target's fail."""
import os
import shutil
import subprocess
import tempfile
import unittest

import xp_imports

XP_SP3 = xp_imports.Target("i686-w64-mingw32", 0x05010300)
XP_X64 = xp_imports.Target("x86_64-w64-mingw32", 0x05020200)

VISTA_CALL = "#include <windows.h>\n__declspec(dllexport) ULONGLONG f(void) { return GetTickCount64(); }\n"
XP_CALL = "#include <windows.h>\n__declspec(dllexport) DWORD f(void) { return GetTickCount(); }\n"
# mingw-w64 brings its own sprintf_s; strcpy_s comes from msvcrt.dll.
SECURE_CALL = "#include <string.h>\n__declspec(dllexport) int f(char *b, const char *s) { return strcpy_s(b, 8, s); }\n"
PROGRAM = "#include <stdio.h>\nint main(int argc, char **argv) { printf(\"%d %s\\n\", argc, argv[0]); return 0; }\n"
# Later functions that the XP headers of mingw-w64 declare all the same.
UNHIDDEN = [  # (DLL!function, a call of it)
    ("kernel32.dll!GetSystemTimePreciseAsFileTime", "FILETIME t; GetSystemTimePreciseAsFileTime(&t); return t.dwLowDateTime;"),
    ("advapi32.dll!RegGetValueW", "DWORD n = 0; return RegGetValueW(HKEY_CURRENT_USER, L\"k\", L\"v\", RRF_RT_ANY, 0, 0, &n);"),
    ("kernel32.dll!SetThreadErrorMode", "return SetThreadErrorMode(0, 0);"),
    ("kernel32.dll!GetCurrentProcessorNumber", "return GetCurrentProcessorNumber();"),
]


def unhidden_source(call):
    return "#include <windows.h>\n__declspec(dllexport) DWORD f(void) { %s }\n" % call


class ImportCheck(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vantrel-imports-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.lists = os.path.join(self.dir, "lists")

    def build(self, triple, name, source, shared=True, flags=()):
        """Builds one file into its own folder with the win32 thread model
        compiler (the posix model's runtime would bring GetTickCount64 itself)."""
        folder = os.path.join(self.dir, name + "-" + triple)
        os.mkdir(folder)
        with open(os.path.join(folder, "src.c"), "w") as f:
            f.write(source)
        subprocess.run([triple + "-gcc-win32", "-D_WIN32_WINNT=0x0602", "-O2", "-static", "-s"] +
                       (["-shared"] if shared else []) + list(flags) +
                       [os.path.join(folder, "src.c"), "-o", os.path.join(folder, name)], check=True, timeout=120)
        return folder

    def imports(self, folder, name):
        with open(os.path.join(folder, name), "rb") as f:
            return sorted({dll + "!" + fn for dll, fn in xp_imports.PeFile(f.read()).imports()})

    def write_list(self, target, name, entries, first="WIN2K"):
        """The list of one file: each entry with the same first Windows."""
        os.makedirs(os.path.join(self.lists, target.arch), exist_ok=True)
        path = os.path.join(self.lists, target.arch, name + ".txt")
        with open(path, "w") as f:
            f.write("# a list of the test's own\n\n")
            f.writelines("%s  %s  a reason\n" % (e, first) for e in entries)
        return path

    def list_everything(self, target, folder, name, but=()):
        """Lists every import of the file except those in `but`."""
        return self.write_list(target, name, [e for e in self.imports(folder, name) if e not in but])

    def without_header_opinion(self, problems):
        return [p for p in problems if " by the headers " not in p]

    def check_cases(self, target):
        cases = [  # (file, source, shared, the failures expected)
            ("vista.dll", VISTA_CALL, True, ["kernel32.dll!GetTickCount64: later than " + target.windows]),
            ("xp.dll", XP_CALL, True, []),
            ("secure.dll", SECURE_CALL, True, ["msvcrt.dll!strcpy_s: later than " + target.windows]),
            ("program.exe", PROGRAM, False, []),
        ]
        for name, source, shared, expected in cases:
            with self.subTest(triple=target.triple, file=name):
                folder = self.build(target.triple, name, source, shared)
                self.list_everything(target, folder, name)
                problems, summary = xp_imports.check([folder], target, self.lists)
                self.assertEqual([p.split(": ", 1)[1].split(" by the headers")[0] for p in problems], expected, problems)
                self.assertEqual(len(summary), 1)
                self.assertIn(target.windows, summary[0])

    def test_32_bit_files_judged_by_the_headers_of_windows_xp_sp3(self):
        self.check_cases(XP_SP3)

    @unittest.skipUnless(shutil.which("x86_64-w64-mingw32-gcc-win32"), "no 64-bit compiler")
    def test_64_bit_files_judged_by_the_headers_of_windows_xp_x64(self):
        self.check_cases(XP_X64)

    def test_an_import_not_on_the_list_fails_naming_the_line_to_add_and_the_file(self):
        for entry, call in UNHIDDEN:
            with self.subTest(entry):
                name = entry.split("!")[1] + ".dll"
                folder = self.build(XP_SP3.triple, name, unhidden_source(call))
                listed = self.list_everything(XP_SP3, folder, name, but=[entry])
                problems, _ = xp_imports.check([folder], XP_SP3, self.lists)
                self.assertEqual(self.without_header_opinion(problems), [
                    "%s: %s is not on the list of the file's imports checked for Windows XP SP3: once checked, add "
                    "the line \"%s FIRST WHY\" to %s (FIRST: the first Windows that has it, one of NT4 WIN2K WINXP "
                    "WINXPSP1 WINXPSP2 WINXPSP3; WHY: where that is said)" %
                    (os.path.join(folder, name), entry, entry, listed)])

    def test_a_file_without_a_list_fails_for_each_import(self):
        folder = self.build(XP_SP3.triple, "xp.dll", XP_CALL)
        problems, _ = xp_imports.check([folder], XP_SP3, self.lists)
        missing = [p for p in problems if " is not on the list " in p]
        self.assertEqual(len(missing), len(self.imports(folder, "xp.dll")))
        self.assertTrue(all(os.path.join(self.lists, "i686", "xp.dll.txt") in p for p in missing), problems)

    def test_list_lines_the_target_cannot_have(self):
        """A line for a function later than the target, say one copied from
        the 64-bit list, fails; a line for one no longer imported, a repeated
        line and a malformed one fail too."""
        folder = self.build(XP_SP3.triple, "reg.dll", unhidden_source(UNHIDDEN[1][1]))
        entries = self.imports(folder, "reg.dll")
        others = [e for e in entries if e != "advapi32.dll!RegGetValueW"]
        path = self.write_list(XP_SP3, "reg.dll", others)
        with open(path, "a") as f:
            f.write("advapi32.dll!RegGetValueW  WS03SP1  the 64-bit list's line\n"
                    "kernel32.dll!GetTickCount  WIN2K  imported once\n"
                    "%s  WIN2K  again\n"
                    "kernel32.dll!Sleep\n" % others[0])
        first = len(others) + 3
        problems, _ = xp_imports.check([folder], XP_SP3, self.lists)
        self.assertEqual(sorted(self.without_header_opinion(problems)), sorted([
            "%s:%d: advapi32.dll!RegGetValueW is from Windows XP x64 / Server 2003 SP1, later than Windows XP SP3: "
            "the file does not load there" % (path, first),
            "%s:%d: %s is listed already on line 3" % (path, first + 2, others[0]),
            "%s:%d: a line is DLL!function, the first Windows that has it and why" % (path, first + 3),
            "%s:%d: kernel32.dll!GetTickCount is no longer imported by %s: delete the line" %
            (path, first + 1, os.path.join(folder, "reg.dll")),
        ]))

    @unittest.skipUnless(shutil.which("x86_64-w64-mingw32-gcc-win32"), "no 64-bit compiler")
    def test_a_function_of_the_first_64_bit_windows_passes_in_a_64_bit_list(self):
        folder = self.build(XP_X64.triple, "reg.dll", unhidden_source(UNHIDDEN[1][1]))
        self.list_everything(XP_X64, folder, "reg.dll", but=["advapi32.dll!RegGetValueW"])
        with open(os.path.join(self.lists, "x86_64", "reg.dll.txt"), "a") as f:
            f.write("advapi32.dll!RegGetValueW  WS03SP1  XP x64 and Server 2003 SP1 have it\n")
        problems, _ = xp_imports.check([folder], XP_X64, self.lists)
        self.assertEqual(self.without_header_opinion(problems), [])

    def test_header_versions_above_the_target_fail(self):
        cases = [  # (target, linker flags, the failures expected)
            (XP_SP3, [], []),
            (XP_SP3, ["-Wl,--major-subsystem-version,5,--minor-subsystem-version,1"], []),
            (XP_SP3, ["-Wl,--major-subsystem-version,5,--minor-subsystem-version,2"],
             ["subsystem version 5.2 is above 5.1, the version of Windows XP SP3"]),
            (XP_SP3, ["-Wl,--major-os-version,6,--minor-os-version,0"],
             ["operating-system version 6.0 is above 5.1, the version of Windows XP SP3"]),
            (XP_X64, ["-Wl,--major-subsystem-version,5,--minor-subsystem-version,2"], []),
            (XP_X64, ["-Wl,--major-subsystem-version,6,--minor-subsystem-version,0,--major-os-version,6"],
             ["operating-system version 6.0 is above 5.2, the version of Windows XP x64 / Server 2003 SP2",
              "subsystem version 6.0 is above 5.2, the version of Windows XP x64 / Server 2003 SP2"]),
        ]
        for number, (target, flags, expected) in enumerate(cases):
            with self.subTest(target=target.windows, flags=flags):
                name = "v%d.dll" % number
                folder = self.build(target.triple, name, XP_CALL, flags=flags)
                self.list_everything(target, folder, name)
                problems, summary = xp_imports.check([folder], target, self.lists)
                self.assertEqual([p.split(": ", 1)[1] for p in problems], expected)
                self.assertIn("subsystem version", summary[0])

    def test_a_file_of_the_other_machine_fails(self):
        folder = self.build(XP_SP3.triple, "xp.dll", XP_CALL)
        problems, summary = xp_imports.check([folder], XP_X64, self.lists)
        self.assertEqual(problems, ["%s: a file of machine i686 in a build for x86_64-w64-mingw32" %
                                    os.path.join(folder, "xp.dll")])
        self.assertEqual(summary, [])

    def test_folder_without_a_pe_file_fails_and_other_files_are_skipped(self):
        with open(os.path.join(self.dir, "Vantrel.def"), "w") as f:
            f.write("EXPORTS\n")
        problems, summary = xp_imports.check([self.dir], XP_SP3, self.lists)
        self.assertEqual(problems, ["%s: no PE file to check" % self.dir])
        self.assertEqual(summary, [])

    def test_command_exit_status(self):
        failing = self.build(XP_SP3.triple, "vista.dll", VISTA_CALL)
        passing = self.build(XP_SP3.triple, "xp.dll", XP_CALL)
        self.list_everything(XP_SP3, passing, "xp.dll")
        self.list_everything(XP_SP3, failing, "vista.dll")
        command = ["python3", xp_imports.__file__, "--triple", XP_SP3.triple, "--ntddi", "0x05010300",
                   "--lists", self.lists]
        self.assertEqual(subprocess.run(command + [passing], stdout=subprocess.DEVNULL).returncode, 0)
        result = subprocess.run(command + [passing, failing], stdout=subprocess.PIPE)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"FAIL " + failing.encode() + b"/vista.dll: kernel32.dll!GetTickCount64", result.stdout)
        # A target this check does not know is a usage error.
        unknown = subprocess.run(command[:5] + ["0x05010400", passing], stderr=subprocess.PIPE)
        self.assertEqual(unknown.returncode, 2)
        self.assertIn(b"NTDDI_VERSION 0x05010400", unknown.stderr)


if __name__ == "__main__":
    unittest.main()
