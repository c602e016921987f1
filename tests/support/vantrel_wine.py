"""Runs Vantrel's programs under the build tree's Wine prefix.

Shared by the integration tests: they call the real DLL on the real Win32 API
as Wine provides it and read the report with Python's own JSON parser.
"""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

import report_schema

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("VANTREL_BUILD", os.path.join(ROOT, "build"))
DIST = os.path.join(BUILD, "dist")
TEST_BIN = os.path.join(BUILD, "tests")
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run")
# A Vantrel.dll that returns a given report and log block (canned_vantrel.cpp).
CANNED_DLL = os.path.join(TEST_BIN, "canned", "Vantrel.dll")


def _build_bits(build):
    with open(os.path.join(build, "wine-arch")) as f:
        return 64 if f.read().strip() == "win64" else 32


# 32 or 64: the build under test, whose prefix is of the same architecture.
BITS = _build_bits(BUILD)
# The 64-bit build's tests also run the 32-bit build, under WOW64 in their prefix.
BUILD32 = os.environ.get("VANTREL_BUILD32")
DIST32 = os.path.join(BUILD32, "dist") if BUILD32 else None
LOG_NAME = "device_log_debug.txt"
# The result buffer's UTF-16 units, terminator included: kResultBufferUnits of src/query/result_buffer_size.h.
RESULT_BUFFER_UNITS = 153600
# scripts/setup.sh compiles the double-byte locales here; Wine maps the UTF-8
# file names of Linux through them.
LOCALES = os.path.join(ROOT, ".deps", "locale")


def report_text(report):
    """A report tree as the tests hand it to the page and the host: JSON,
    tab-indented, characters outside ASCII kept as they are."""
    return json.dumps(report, indent="\t", ensure_ascii=False)


def windows_path(path):
    """A Linux path as a Windows program under Wine names it (drive Z:)."""
    return "Z:" + path.replace("/", "\\")


def run_captured(command, cwd=None, env=None, timeout=180, stdout=subprocess.PIPE):
    """subprocess.run of a command that starts a Wine program, its output
    captured into files, not pipes: a desktop process (explorer.exe /desktop)
    that Wine starts during the call inherits the program's standard handles
    and outlives it, and a pipe would wait for that process to end."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                   stdout=out if stdout == subprocess.PIPE else stdout, stderr=err)
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(process.args, process.returncode,
                                           out.read() if stdout == subprocess.PIPE else None, err.read())


def wine(args, cwd=None, env=None, timeout=180, check=True, stdout=subprocess.PIPE):
    """Runs a Windows program (path first) under Wine; returns CompletedProcess with bytes.
    `stdout` is where the program's standard output goes (by default captured)."""
    full_env = os.environ.copy()
    full_env["VANTREL_BUILD"] = BUILD
    if env:
        full_env.update(env)
    result = run_captured([WINE_RUN] + list(args), cwd=cwd, env=full_env, timeout=timeout, stdout=stdout)
    if check and result.returncode != 0:
        raise AssertionError("%s exited %d: %s" % (args[0], result.returncode, result.stderr.decode(errors="replace")))
    return result


def copy_fresh_prefix(prefix):
    """Makes `prefix` a new Wine prefix of the build's kind: a copy of the
    build's fresh prefix (scripts/wine-env.sh makes that once)."""
    if os.path.exists(os.path.join(prefix, "system.reg")):
        raise AssertionError("%s is already a Wine prefix" % prefix)
    env = dict(os.environ, VANTREL_BUILD=BUILD, VANTREL_WINEPREFIX=prefix)
    result = run_captured(["bash", "-c", 'source "$0"', os.path.join(ROOT, "scripts", "wine-env.sh")],
                          env=env, timeout=300)
    if result.returncode != 0 or not os.path.exists(os.path.join(prefix, "system.reg")):
        raise AssertionError("no Wine prefix made at %s: %s" % (prefix, result.stderr.decode(errors="replace")))


class OwnPrefix:
    """A Wine prefix of the caller's own, in a folder of its own: a copy of the
    build's fresh one, so with Wine's own list of audio drivers, where the
    session's prefix has none on a machine without sound
    (scripts/wine-session.sh), and with a wineserver of its own. close()
    stops that and removes the folder; `env` runs programs there."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="vantrel-prefix-")
        self.path = os.path.join(self.folder, "wineprefix")
        try:
            copy_fresh_prefix(self.path)
        except BaseException:
            shutil.rmtree(self.folder, ignore_errors=True)
            raise
        self.env = {"VANTREL_WINEPREFIX": self.path}

    def close(self):
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=self.path), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=False)
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


def reg_add(key, value, data, kind="REG_SZ"):
    wine(["reg", "add", key, "/v", value, "/t", kind, "/d", str(data), "/f"])


def reg_delete(key, value=None):
    args = ["reg", "delete", key, "/f"] if value is None else ["reg", "delete", key, "/v", value, "/f"]
    wine(args, check=False)


def host_copy(exe_name, workdir):
    """Copies vantrel-query.exe under another name, with the DLL beside it, so that
    per-program Wine settings (such as the Windows version) apply to it alone."""
    shutil.copy(os.path.join(DIST, "Vantrel.dll"), workdir)
    path = os.path.join(workdir, exe_name)
    shutil.copy(os.path.join(DIST, "vantrel-query.exe"), path)
    return path


def canned_host(workdir, report_text, log_bytes=b"", later_reports=()):
    """Puts vantrel-query.exe into workdir with the stand-in DLL (canned_vantrel.cpp),
    whose every call returns report_text (call 2 the first of later_reports, and
    so on) and appends log_bytes to the log; returns the host's path."""
    shutil.copy(os.path.join(DIST, "vantrel-query.exe"), workdir)
    shutil.copy(CANNED_DLL, workdir)
    with open(os.path.join(workdir, "canned_report.json"), "w", encoding="utf-8") as f:
        f.write(report_text)
    for call, text in enumerate(later_reports, start=2):
        with open(os.path.join(workdir, "canned_report-%d.json" % call), "w", encoding="utf-8") as f:
            f.write(text)
    with open(os.path.join(workdir, "canned_log.txt"), "wb") as f:
        f.write(log_bytes)
    return os.path.join(workdir, "vantrel-query.exe")


# The external manifest that makes UTF-8 (65001) a program's ANSI code page.
UTF8_MANIFEST = os.path.join(ROOT, "tests", "support", "utf8_code_page.manifest")


def utf8_copy(program, workdir, exe_name):
    """Copies a program that has no manifest of its own under exe_name, with an
    external manifest beside it that makes UTF-8 (65001) its ANSI code page."""
    path = os.path.join(workdir, exe_name)
    shutil.copy(program, path)
    shutil.copy(UTF8_MANIFEST, path + ".manifest")
    return path


def set_windows_version(exe_name, version):
    """Makes Wine report `version` (winxp, vista, win7, win10 ...) to one program."""
    reg_add("HKCU\\Software\\Wine\\AppDefaults\\" + exe_name, "Version", version)


def run_query(args=(), cwd=None, env=None, exe=None, timeout=180):
    """Runs the query host; returns (report text, report, process result). Every
    report is validated against the report schema on the way."""
    exe = exe or os.path.join(DIST, "vantrel-query.exe")
    owned = None
    if cwd is None:
        owned = cwd = tempfile.mkdtemp(prefix="vantrel-")
    try:
        result = wine([exe] + list(args), cwd=cwd, env=env, timeout=timeout)
        text = result.stdout.decode("utf-8")
        assert text.endswith("\n")
        text = text[:-1]
        return text, report_schema.validate_text(text), result
    finally:
        if owned:
            shutil.rmtree(owned, ignore_errors=True)


def run_query_with_log(args=()):
    """Runs the query host in a fresh folder of its own; returns (report text,
    report, the log block it wrote, decoded byte for byte as Latin-1)."""
    workdir = tempfile.mkdtemp(prefix="vantrel-")
    try:
        text, report, _ = run_query(args, cwd=workdir)
        with open(os.path.join(workdir, LOG_NAME), "rb") as f:
            return text, report, f.read().decode("latin-1")
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def run_query_as_windows(version, exe_name, workdir, env=None):
    """Runs a copy of the query host, named exe_name, to which Wine reports the
    Windows `version`; the setting is removed afterwards."""
    exe = host_copy(exe_name, workdir)
    set_windows_version(exe_name, version)
    try:
        return run_query(exe=exe, cwd=workdir, env=env)
    finally:
        reg_delete("HKCU\\Software\\Wine\\AppDefaults\\" + exe_name)


class TempDirTest(unittest.TestCase):
    """A test with a fresh folder of its own in self.dir, removed afterwards."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vantrel-%s-" % type(self).__name__)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)
