#!/usr/bin/env python3
"""Checks that the PE files of one build's dist folders load on the oldest
Windows of that build: Windows XP SP3 for the 32-bit build, XP x64 / Server
2003 SP2 for the 64-bit one.

    xp_imports.py --triple TRIPLE --ntddi 0xMMmmSS00 [--lists DIR] DIR...

TRIPLE and the NTDDI_VERSION figure are the build's own (its toolchain file
in cmake/ says both). Every PE file in each folder is checked three ways:

1. Its imports against its list, LISTS/<arch>/<file name>.txt: the functions
   the file imports, each checked by a developer as present on that Windows,
   with the first Windows that has it and why that is known. An import that
   is not on the list fails, and so does a line for one no longer imported.
2. The operating-system and subsystem versions of its PE header: Windows
   refuses to load an image whose subsystem version is above its own.
3. A second opinion on every import: the mingw-w64 headers of the target,
   compiled under the same _WIN32_WINNT and NTDDI_VERSION as the build.
   mingw-w64 hides many later functions there, not all of them, so the list
   comes first.

Exit status 0 when every file passes, else 1 (2 for bad arguments).
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile

LISTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lists")
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Windows releases by their NTDDI_VERSION names (sdkddkver.h, without the
# prefix): the words a list line gives for the first Windows of a function.
RELEASES = [
    ("NT4", 0x04000000, "Windows NT 4.0"),
    ("WIN2K", 0x05000000, "Windows 2000"),
    ("WINXP", 0x05010000, "Windows XP"),
    ("WINXPSP1", 0x05010100, "Windows XP SP1"),
    ("WINXPSP2", 0x05010200, "Windows XP SP2"),
    ("WINXPSP3", 0x05010300, "Windows XP SP3"),
    ("WS03", 0x05020000, "Windows Server 2003"),
    ("WS03SP1", 0x05020100, "Windows XP x64 / Server 2003 SP1"),
    ("WS03SP2", 0x05020200, "Windows XP x64 / Server 2003 SP2"),
    ("VISTA", 0x06000000, "Windows Vista"),
    ("WIN7", 0x06010000, "Windows 7"),
    ("WIN8", 0x06020000, "Windows 8"),
    ("WINBLUE", 0x06030000, "Windows 8.1"),
    ("WIN10", 0x0A000000, "Windows 10"),
]
RELEASE_BY_WORD = {word: (ntddi, name) for word, ntddi, name in RELEASES}
RELEASE_BY_NTDDI = {ntddi: (word, name) for word, ntddi, name in RELEASES}

# Per target processor: its PE machine, and the folder of its lists.
ARCHES = {"i686": (0x014C, "i686"), "x86_64": (0x8664, "x86_64")}
MACHINE_NAMES = {0x014C: "i686", 0x8664: "x86-64"}


class Target:
    """The oldest Windows one build's files load on, as the build says it."""

    def __init__(self, triple, ntddi):
        arch = triple.split("-")[0]
        if arch not in ARCHES:
            raise ValueError("unknown target triple %s" % triple)
        if ntddi not in RELEASE_BY_NTDDI:
            raise ValueError("NTDDI_VERSION 0x%08X names no Windows release this check knows" % ntddi)
        self.triple = triple
        self.machine, self.arch = ARCHES[arch]
        self.ntddi = ntddi
        self.winnt = ntddi >> 16
        self.version = (ntddi >> 24, (ntddi >> 16) & 0xFF)
        self.windows = RELEASE_BY_NTDDI[ntddi][1]

    def releases(self):
        """The words a list line of this target may give."""
        return [word for word, ntddi, _ in RELEASES if ntddi <= self.ntddi]


# The headers that declare each DLL's functions, as Microsoft's reference page
# of each function names them; <windows.h> comes after the ones listed first.
HEADERS_FIRST = {"iphlpapi.dll": ["winsock2.h"], "ws2_32.dll": ["winsock2.h"]}
HEADERS = {
    "kernel32.dll": ["windows.h", "tlhelp32.h"],
    "advapi32.dll": ["windows.h"],
    "user32.dll": ["windows.h"],
    "gdi32.dll": ["windows.h"],
    "ole32.dll": ["windows.h", "objbase.h", "propidl.h"],
    "oleaut32.dll": ["windows.h", "oleauto.h"],
    "winmm.dll": ["windows.h", "mmsystem.h"],
    "iphlpapi.dll": ["windows.h", "iphlpapi.h"],
    "ws2_32.dll": ["windows.h", "ws2tcpip.h"],
    "psapi.dll": ["windows.h", "psapi.h"],
    "setupapi.dll": ["windows.h", "setupapi.h", "cfgmgr32.h"],
    "cfgmgr32.dll": ["windows.h", "cfgmgr32.h"],
    # The C runtime's headers follow __MSVCRT_VERSION__, not _WIN32_WINNT:
    # 0x0700 is msvcrt.dll as Windows XP has it (see later_runtime_name).
    "msvcrt.dll": ["windows.h", "stdio.h", "stdlib.h", "string.h", "ctype.h", "wchar.h", "locale.h",
                   "time.h", "setjmp.h", "signal.h", "errno.h", "process.h", "io.h", "fcntl.h", "math.h",
                   "float.h", "malloc.h", "mbstring.h", "mbctype.h", "conio.h", "direct.h"],
}

# Names no header declares, which the second opinion passes over: the
# start-up interface of msvcrt.dll that mingw-w64's start-up and atexit code
# call. The lists say why each is there.
HEADERLESS = {
    "msvcrt.dll": {"__getmainargs", "__initenv", "__wgetmainargs", "__winitenv", "__set_app_type",
                   "__p__commode", "_commode", "_amsg_exit", "_initterm", "_lock", "_unlock"},
}


def later_runtime_name(dll, name):
    """mingw-w64 declares the secure "_s" functions whatever __MSVCRT_VERSION__
    says; msvcrt.dll has them only from Windows Vista on, so they count as later."""
    return dll == "msvcrt.dll" and name.endswith("_s")


class PeFile:
    """The parts of a PE image this check needs: machine, header versions and
    imported names."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        self.wide = {0x10B: False, 0x20B: True}[magic]
        # At the same place in PE32 and PE32+ headers.
        os_major, os_minor, _, _, sub_major, sub_minor = struct.unpack_from("<6H", data, optional + 40)
        self.os_version = (os_major, os_minor)
        self.subsystem_version = (sub_major, sub_minor)
        directories = optional + (112 if self.wide else 96)
        self.directory = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        table = optional + optional_size
        self.sections = [struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(sections)]

    def offset(self, rva):
        for virtual_size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw + rva - address
        raise ValueError("RVA 0x%x outside every section" % rva)

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def names(self, thunk_rva):
        size, ordinal_flag = (8, 1 << 63) if self.wide else (4, 1 << 31)
        found = []
        while True:
            entry = struct.unpack_from("<Q" if self.wide else "<I", self.data, self.offset(thunk_rva))[0]
            if entry == 0:
                return found
            found.append("#%d" % (entry & 0xFFFF) if entry & ordinal_flag else self.text((entry & 0x7FFFFFFF) + 2))
            thunk_rva += size

    def imports(self):
        """[(dll in lower case, name)] of the import table; "#N" for an ordinal."""
        result = []
        rva, _ = self.directory[1]
        while rva:
            lookup, _, _, name, address = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            if name == 0:
                break
            result += [(self.text(name).lower(), f) for f in self.names(lookup or address)]
            rva += 20
        return result


def list_path(lists, target, file_name):
    """The list of a file, named from the repository's top when it lies there."""
    path = os.path.abspath(os.path.join(lists, target.arch, file_name + ".txt"))
    return os.path.relpath(path, REPO) if path.startswith(REPO + os.sep) else path


def read_list(path, shown, target):
    """({"dll!name": line number}, problems) of one list file."""
    entries, problems = {}, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            where = "%s:%d" % (shown, number)
            fields = line.split(None, 2)
            if len(fields) < 3 or "!" not in fields[0]:
                problems.append("%s: a line is DLL!function, the first Windows that has it and why" % where)
                continue
            dll, name = fields[0].split("!", 1)
            entry, first = dll.lower() + "!" + name, fields[1]
            if first not in RELEASE_BY_WORD:
                problems.append("%s: %s: the first Windows is one of %s" % (where, entry, " ".join(target.releases())))
            elif RELEASE_BY_WORD[first][0] > target.ntddi:
                problems.append("%s: %s is from %s, later than %s: the file does not load there" %
                                (where, entry, RELEASE_BY_WORD[first][1], target.windows))
            if entry in entries:
                problems.append("%s: %s is listed already on line %d" % (where, entry, entries[entry]))
            entries.setdefault(entry, number)
    return entries, problems


def list_problems(path, pe, target, lists):
    """An import not on the file's list, or a line for one it no longer imports."""
    listed_in = list_path(lists, target, os.path.basename(path))
    full = os.path.join(REPO, listed_in)
    entries, problems = ({}, []) if not os.path.isfile(full) else read_list(full, listed_in, target)
    imported = {dll + "!" + name for dll, name in pe.imports() if not name.startswith("#")}
    for entry in sorted(imported - set(entries)):
        problems.append(
            "%s: %s is not on the list of the file's imports checked for %s: once checked, add the line "
            "\"%s FIRST WHY\" to %s (FIRST: the first Windows that has it, one of %s; WHY: where that is said)" %
            (path, entry, target.windows, entry, listed_in, " ".join(target.releases())))
    for entry in sorted(set(entries) - imported):
        problems.append("%s:%d: %s is no longer imported by %s: delete the line" %
                        (listed_in, entries[entry], entry, path))
    return problems


def version_problems(path, pe, target):
    """Header versions above the target's: its loader refuses the image."""
    problems = []
    for what, version in (("operating-system", pe.os_version), ("subsystem", pe.subsystem_version)):
        if version > target.version:
            problems.append("%s: %s version %d.%d is above %d.%d, the version of %s" %
                            ((path, what) + version + target.version + (target.windows,)))
    return problems


def not_compiling(target, dll, names):
    """The names that do not compile under the target's headers of the DLL,
    with the compiler's message; {} when all do."""
    lines = ["#include <%s>" % h for h in HEADERS_FIRST.get(dll, []) + HEADERS[dll]]
    first = len(lines) + 2
    lines.append("void refs(void) {")
    lines += ["(void)(%s);" % n for n in names]
    lines.append("}")
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "refs.c")
        with open(source, "w") as f:
            f.write("\n".join(lines) + "\n")
        winnt = "0x%04X" % target.winnt
        result = subprocess.run(
            [target.triple + "-gcc", "-fsyntax-only", "-fmax-errors=0", "-D_WIN32_WINNT=" + winnt, "-DWINVER=" + winnt,
             "-DNTDDI_VERSION=0x%08X" % target.ntddi, "-D__MSVCRT_VERSION__=0x0700", "-DPSAPI_VERSION=1", source],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    failed = {}
    for line in result.stdout.decode(errors="replace").splitlines():
        m = re.match(r".*refs\.c:(\d+):\d+: error: (.*)", line)
        if m and first <= int(m.group(1)) < first + len(names):
            failed.setdefault(names[int(m.group(1)) - first], m.group(2))
        elif m:
            raise RuntimeError("%s headers of %s do not compile: %s" % (dll, target.triple, line))
    if result.returncode != 0 and not failed:
        raise RuntimeError("%s: %s" % (target.triple, result.stdout.decode(errors="replace")))
    return failed


def header_problems(path, pe, target):
    """The second opinion: imports that the target's headers do not declare."""
    problems, by_dll = [], {}
    for dll, name in pe.imports():
        by_dll.setdefault(dll, []).append(name)
    for dll, names in sorted(by_dll.items()):
        if dll not in HEADERS:
            problems.append("%s: %s has no headers known to this check" % (path, dll))
            continue
        judged = [n for n in names if n not in HEADERLESS.get(dll, ()) and not n.startswith("#")]
        problems += ["%s: %s!%s: imported by ordinal, cannot be judged" % (path, dll, n)
                     for n in names if n.startswith("#")]
        problems += ["%s: %s!%s: later than %s by the headers (secure runtime function)" % (path, dll, n, target.windows)
                     for n in judged if later_runtime_name(dll, n)]
        for name, message in sorted(not_compiling(target, dll, judged).items()):
            problems.append("%s: %s!%s: later than %s by the headers (%s)" % (path, dll, name, target.windows, message))
    return problems


def pe_files(folder):
    for entry in sorted(os.listdir(folder)):
        path = os.path.join(folder, entry)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                data = f.read()
            try:
                yield path, PeFile(data)
            except (ValueError, KeyError, struct.error):
                continue


def check(folders, target, lists=LISTS):
    """Returns (problems, summary lines)."""
    problems, summary, files = [], [], []
    for folder in folders:
        found = list(pe_files(folder))
        if not found:
            problems.append("%s: no PE file to check" % folder)
        files += found
    for path, pe in files:
        if pe.machine != target.machine:
            problems.append("%s: a file of machine %s in a build for %s" %
                            (path, MACHINE_NAMES.get(pe.machine, "0x%x" % pe.machine), target.triple))
            continue
        problems += list_problems(path, pe, target, lists)
        problems += version_problems(path, pe, target)
        problems += header_problems(path, pe, target)
        summary.append("%s: %d imports, operating-system version %d.%d, subsystem version %d.%d, checked for %s" %
                       ((path, len(pe.imports())) + pe.os_version + pe.subsystem_version + (target.windows,)))
    return problems, summary


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("--triple", required=True, help="the build's compiler triple")
    parser.add_argument("--ntddi", required=True, type=lambda s: int(s, 16), help="the build's NTDDI_VERSION")
    parser.add_argument("--lists", default=LISTS, help="the folder of the files' import lists")
    parser.add_argument("folders", nargs="+", metavar="DIR")
    args = parser.parse_args(argv)
    try:
        target = Target(args.triple, args.ntddi)
    except ValueError as e:
        parser.error(str(e))
    problems, summary = check(args.folders, target, args.lists)
    for line in summary:
        print(line)
    for line in problems:
        print("FAIL " + line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
