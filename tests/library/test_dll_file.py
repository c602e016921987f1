"""The built files: one undecorated export, Windows system DLLs only, a version resource."""
import os
import re
import struct
import subprocess
import unittest

import vantrel_wine

SYSTEM_DLLS = re.compile(r"^(kernel32|advapi32|user32|setupapi|cfgmgr32|ole32|oleaut32|winmm|iphlpapi|psapi|"
                         r"msvcrt|ntdll|ws2_32|api-ms-win-.*)\.dll$", re.I)


OBJDUMP = "x86_64-w64-mingw32-objdump" if vantrel_wine.BITS == 64 else "i686-w64-mingw32-objdump"
# The machine field of the PE header.
MACHINE = 0x8664 if vantrel_wine.BITS == 64 else 0x14C


def objdump(path, *args):
    return subprocess.run([OBJDUMP] + list(args) + [path], check=True, stdout=subprocess.PIPE,
                          timeout=60).stdout.decode()


def pe_machine(path):
    with open(path, "rb") as f:
        data = f.read(4096)
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[header:header + 4] != b"PE\0\0":
        raise AssertionError("%s has no PE header" % path)
    return struct.unpack_from("<H", data, header + 4)[0]


def imports(path):
    return re.findall(r"DLL Name: (\S+)", objdump(path, "-p"))


class BuiltFiles(unittest.TestCase):
    dll = os.path.join(vantrel_wine.DIST, "Vantrel.dll")

    def test_dll_exports_only_detect_query(self):
        dump = objdump(self.dll, "-p")
        table = dump.split("[Ordinal/Name Pointer] Table")[1].split("\n\n")[0]
        names = re.findall(r"\[\s*\d+\]\s+(\S+)", table)
        self.assertEqual(names, ["detect_query"])

    def test_dll_and_host_need_only_system_dlls(self):
        for path in (self.dll, os.path.join(vantrel_wine.DIST, "vantrel-query.exe")):
            found = imports(path)
            self.assertTrue(found)
            self.assertEqual([d for d in found if not SYSTEM_DLLS.match(d)], [], path)

    def test_dll_needs_no_function_newer_than_windows_vista(self):
        # The K32 names of the process status functions exist from Windows 7 on;
        # psapi.dll has them everywhere.
        functions = re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\S+)$", objdump(self.dll, "-p"), re.M)
        self.assertIn("GetProcessMemoryInfo", functions)
        self.assertEqual([f for f in functions if f.startswith("K32")], [])

    def test_dll_and_host_are_of_the_build_machine_and_the_dll_carries_its_version(self):
        for path in (self.dll, os.path.join(vantrel_wine.DIST, "vantrel-query.exe")):
            self.assertEqual(pe_machine(path), MACHINE, path)
        self.assertIn("file format pei-x86-64" if vantrel_wine.BITS == 64 else "file format pei-i386",
                      objdump(self.dll, "-f"))
        self.assertIn(".rsrc", objdump(self.dll, "-h"))
        with open(self.dll, "rb") as f:
            data = f.read()
        self.assertIn("ProductName".encode("utf-16-le"), data)
        self.assertIn("Vantrel".encode("utf-16-le"), data)

    def test_distribution_folder_has_what_a_host_needs(self):
        for name in ("Vantrel.dll", "vantrel-query.exe", "Vantrel.lib", "Vantrel.def", "vantrel.h", "vantrel-report.html"):
            self.assertTrue(os.path.isfile(os.path.join(vantrel_wine.DIST, name)), name)
        # The import library's members are objects of the build's machine.
        formats = set(re.findall(r"file format (\S+)", objdump(os.path.join(vantrel_wine.DIST, "Vantrel.lib"), "-f")))
        self.assertEqual(formats, {"pe-x86-64" if vantrel_wine.BITS == 64 else "pe-i386"})


if __name__ == "__main__":
    unittest.main()
