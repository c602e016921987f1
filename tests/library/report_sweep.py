"""The report sweep read with Python's own parser: runs the sweep program
(tests/report/report_sweep_test.cpp) over a range of case numbers in one
ANSI code page, and checks every report it wrote and the log block of its
call: within the result buffer's bound, JSON, valid against the report
schema, every section by its own rules, and the log block by its grammar,
naming every section it lost and every list it shortened (a process list's
"count" the processes it keeps). That a report too long for the buffer keeps
every section that could fit in a shorter form is the in-process check's
(CheckSections): it alone knows which failures a case scheduled.

    python3 report_sweep.py CODE_PAGE [FIRST COUNT]    one run (the fixed set by
                                                      default); prints what broke
"""
import json
import os
import re
import shutil
import sys
import tempfile

import report_log
import report_schema
import vantrel_wine

PROGRAM = os.path.join(vantrel_wine.TEST_BIN, "vantrel_report_sweep_tests.exe")
# The locale Wine derives each ANSI code page from; 65001 comes from the
# program's manifest instead.
LOCALES = {1252: "C.UTF-8", 932: "ja_JP.UTF-8", 936: "zh_CN.UTF-8", 949: "ko_KR.UTF-8", 950: "zh_TW.UTF-8",
           65001: "C.UTF-8"}
# The fixed set that scripts/test.sh runs in each code page.
FIXED_FIRST, FIXED_COUNT = 0, 400
UTF8_MANIFEST = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Vantrel.ReportSweep" version="1.0.0.0"/>
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>
    </windowsSettings>
  </application>
</assembly>
"""

# The lines each collector may write before its stage line.
COLLECTOR_LINES = {
    "media": [r"\[ERROR\] GetDisplayMemory fail", r"\[ERROR\] waveOutGetDevCapsW fail! num: \d+\t error: -?\d+",
              r"\[ERROR\] waveInGetDevCapsW fail! num: \d+\t error:-?\d+", r"audio\.RecordingDevices fail",
              r"\[ERROR\] AudioPlayoutWaveWin or AudioRecordingWaveWin fail", r"\[ERROR\] GetAudioInfo fail",
              r"\[ERROR\] GetDisplayCardInfo fail", r"\[ERROR\] GetVideoInputDeviceInfo fail",
              r"AudioPlayoutWaveWin: playout or list is NULL", r"AudioRecordingWaveWin: recording or list is NULL",
              r"\[WARNING\] GetAudioInfo: MMDeviceEnumerator fail! error: 0x[0-9A-F]{8}"],
    "process": [r"\[ERROR\] GetProcessInfo: getProcessList fail!", r"\[WARNING\] GetProcessInfo: getProcessList2 fail!"],
    "coreDevice": [r"GetCoreDeviceInfo : GetDiskInfo fail!", r"GetCoreDeviceInfo : GetCPUInfo fail!",
                   r"GetCoreDeviceInfo : GetMemInfo fail!", report_log.DRIVE_LEFT_OUT.pattern[1:-1]],
    "system": [], "net": [], "devices": [],
}


def program_for(code_page, workdir):
    """The sweep program to run in `code_page`: the built one, or in 65001 a
    copy with a manifest beside it that asks for UTF-8."""
    if code_page != 65001:
        return PROGRAM
    exe = os.path.join(workdir, "report_sweep_utf8.exe")
    shutil.copy(PROGRAM, exe)
    with open(exe + ".manifest", "w") as f:
        f.write(UTF8_MANIFEST)
    return exe


LOST_MEASUREMENT = "[WARNING] GetProcessInfo: getProcessList2 fail!"


def check_sections(report, log_lines):
    """The rules of each section that the schema cannot say; raises on the first broken one."""
    media = report.get("media")
    if media:
        card = media["displayCard"]
        assert len(card["info"]) <= 10, "more than ten display adapters"
        for direction in ("playout", "recording"):
            for device in media["audio"][direction]["list"]:
                if device.get("wChannels") == 0:
                    assert device["dwFormats"] == [] and device["name"] == "Unknown", "a device without channels: %r" % device
    process = report.get("process")
    if process:
        listed = process["process"]
        assert listed["count"] == len(listed["info"]), "count %r for %d processes" % (listed["count"], len(listed["info"]))
        # Shares of the whole machine; -1 only for system times that cannot be read.
        for entry in listed["info"]:
            assert 0 <= entry["cpu_usage"] <= 100, "cpu_usage %r" % entry["cpu_usage"]
        assert -1 <= process["totalCpuUsage"] <= 100, "totalCpuUsage %r" % process["totalCpuUsage"]
    if process and LOST_MEASUREMENT in log_lines:
        assert process["totalCpuUsage"] == 0, "totalCpuUsage %r without a measurement" % process["totalCpuUsage"]
        assert all(p["cpu_usage"] == 0 for p in process["process"]["info"]), "cpu_usage without a measurement"
    core = report.get("coreDevice")
    if core:
        assert core["disk"]["count"] <= 26, "more drives than letters"
        names = [disk["name"] for disk in core["disk"]["info"]]
        assert len(set(names)) == len(names), "a drive listed twice: %r" % names
        for name in names:
            assert re.match(r"^[A-Z]:\\$", name), "drive name %r" % name
    for entry in report.get("devices", []):
        assert all(entry["list"]), "a device class lists an empty name"


def check_log(data, report):
    """The call's log block: its grammar (report_log), the lines each
    collector may add before its stage line, and a warning for every section
    the report lost for its length."""
    blocks = report_log.split_blocks(data)
    assert len(blocks) == 1, "%d log blocks for one call" % len(blocks)
    lines = blocks[0]
    report_log.check_block(lines, report, clock_runs_forward=False)
    report_log.check_drives_left_out(report, lines)
    stage = 0
    for line in lines[3:]:
        if stage < len(report_log.STAGES):
            key, ok, fail = report_log.STAGES[stage]
            if report_log._figure(line, ok) is not None or report_log._figure(line, fail) is not None:
                stage += 1
                continue
            assert any(re.match("^%s$" % p, line) for p in COLLECTOR_LINES[key]), \
                "line %r before the %s stage line" % (line, key)


def check_case(text, log):
    """The first rule one case broke, or None."""
    try:
        units = len(text.encode("utf-16-le")) // 2
        assert units < vantrel_wine.RESULT_BUFFER_UNITS, "report of %d units" % units
        if text == "":  # the printer out of memory: the in-process check allowed it
            check_log(log, None)
            return None
        report = report_schema.validate_text(text)
        check_sections(report, log.decode("latin-1").split("\r\n"))
        check_log(log, report)
    except Exception as fault:  # every kind of fault is a broken rule of this case
        message = str(fault).splitlines()[0] if str(fault) else type(fault).__name__
        path = getattr(fault, "absolute_path", None)
        if path is not None:
            message = "/".join(str(p) for p in path) + ": " + message
        return "%s: %s" % (type(fault).__name__, message[:400])
    return None


def sweep(code_page, first, count, workdir, timeout=900):
    """Runs cases first .. first+count-1 in `code_page`; returns (calls
    checked, [(case number, first broken rule)], the program's own output)."""
    out = os.path.join(workdir, "out")
    os.makedirs(out, exist_ok=True)
    env = {"LC_ALL": LOCALES[code_page], "LOCPATH": vantrel_wine.LOCALES, "VANTREL_SWEEP_FIRST": str(first),
           "VANTREL_SWEEP_CASES": str(count), "VANTREL_SWEEP_OUT": vantrel_wine.windows_path(out),
           "VANTREL_EXPECT_ACP": str(code_page)}
    result = vantrel_wine.wine([program_for(code_page, workdir)], cwd=workdir, env=env, timeout=timeout, check=False)
    output = (result.stdout + result.stderr).decode("utf-8", errors="replace")
    broken = []
    seen = re.search(r"report sweep: cases \d+ to \d+ in code page (\d+)", output)
    if seen is None:
        return 0, [(first, "the sweep program ended early (exit %d)" % result.returncode)], output
    if int(seen.group(1)) != code_page:
        return 0, [(first, "the program ran in code page %s" % seen.group(1))], output
    for line in output.splitlines():
        m = re.match(r"^case (\d+): (.*)$", line)
        if m:
            broken.append((int(m.group(1)), "in the call: " + m.group(2)))
    for n in range(first, first + count):
        base = os.path.join(out, "case-%d" % n)
        with open(base + ".json", "rb") as f:
            text = f.read().decode("utf-8")
        with open(base + ".log", "rb") as f:
            log = f.read()
        rule = check_case(text, log)
        if rule:
            broken.append((n, rule))
        os.remove(base + ".json")
        os.remove(base + ".log")
    if result.returncode != 0 and not broken:
        broken.append((first, "the sweep program failed (exit %d)" % result.returncode))
    return count, sorted(broken), output


def main():
    code_page = int(sys.argv[1])
    first, count = (int(a) for a in sys.argv[2:4]) if len(sys.argv) > 3 else (FIXED_FIRST, FIXED_COUNT)
    workdir = tempfile.mkdtemp(prefix="vantrel-sweep-")
    try:
        calls, broken, _ = sweep(code_page, first, count, workdir)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    for n, rule in broken:
        print("code page %d, case %d: %s" % (code_page, n, rule))
    print("code page %d: %d calls checked, %d broken" % (code_page, calls, len(broken)))
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
