"""Reads the diagnostic log's blocks, as the integration tests check them."""
import re

TIMESTAMP = re.compile(r"^\d{4}/\d{2}/\d{2}  [ \d]\d:[ \d]\d:[ \d]\d$")
STAGES = [
    ("media", "GetMediaDeviceInfo cost : %d ms", "[ERROR] GetMediaDeviceInfo fail, cost : %d ms"),
    ("process", "GetProcessInfo cost : %d ms", "[ERROR] GetProcessInfo fail, cost : %d ms"),
    ("coreDevice", "GetCoreDeviceInfo cost : %d ms", "[ERROR] GetCoreDeviceInfo fail, cost : %d ms"),
    ("system", "GetOSSystemInfo cost : %d ms", "[ERROR] GetOSSystemInfo fail, cost : %d ms"),
    ("net", "GetNetInfo cost : %d ms", "[ERROR]GetNetInfo fail, cost : %d ms"),
    ("devices", "GetAllDeviceInfo cost : %d ms", "[Warning] GetAllDeviceInfo Timeout, cost : %d ms"),
]

# A fixed drive whose space could not be read, left out of "coreDevice"'s
# "info" (src/host/disk_info.cpp writes it): the query, the drive's root and
# the system's error number.
DRIVE_LEFT_OUT = re.compile(
    r"^\[WARNING\] GetDiskInfo: (GetDiskFreeSpaceExA|GetDiskFreeSpaceA) fail! drive: ([A-Z]:\\) error: (\d+)$")


def check_drives_left_out(report, lines):
    """Checks the lines of fixed drives left out against the report: none of
    them is in the disk list, and the list with them is within "count"."""
    left_out = [m.group(2) for m in map(DRIVE_LEFT_OUT.match, lines) if m]
    assert len(set(left_out)) == len(left_out), "a drive left out twice: %r" % left_out
    core = report.get("coreDevice") if report else None
    if not core:
        return left_out
    listed = [disk["name"] for disk in core["disk"]["info"]]
    assert not set(listed) & set(left_out), "drives %r listed and left out" % sorted(set(listed) & set(left_out))
    assert len(listed) + len(left_out) <= core["disk"]["count"], "%d listed and %d left out of %d drive letters" % (
        len(listed), len(left_out), core["disk"]["count"])
    return left_out


def _figure(line, pattern):
    regex = "^" + re.escape(pattern).replace("%d", "(-?\\d+)") + "$"
    m = re.match(regex, line)
    return int(m.group(1)) if m else None


def split_blocks(data):
    """The log file's bytes as blocks of lines. Every line ends in CR LF (text mode)
    and every block ends with an empty line."""
    text = data.decode("latin-1")
    assert text.endswith("\r\n\r\n"), "the log does not end with an empty line"
    assert "\n" not in text.replace("\r\n", ""), "a line feed without carriage return"
    blocks = text[:-4].split("\r\n\r\n")
    return [block.split("\r\n") for block in blocks]


TOO_LONG = re.compile(r'^\[WARNING\] report too long, "(\w+)" left out$')
# A list the report shortened: "processes" (the process list, whose "count"
# says what stays) or the names of one device class, named by its GUID.
LIST_TOO_LONG = re.compile(
    r'^\[WARNING\] report too long, (\d+) of (\d+) (processes|device names of class (\{[0-9A-Fa-f-]*\})) left out$')


def check_shortened(report, shortened):
    """Checks the list warnings [(left out, of, what, guid)] against the
    report: the process list keeps what the line says and its "count" says
    the same; each device class line matches, in order, a class of that GUID
    whose list keeps what the line says."""
    classes = list(report.get("devices", [])) if report else []
    at = 0
    for left_out, total, what, guid in shortened:
        assert 0 < left_out <= total, "%d of %d %s left out" % (left_out, total, what)
        if report is None:
            continue
        if what == "processes":
            listed = report["process"]["process"]
            assert len(listed["info"]) == total - left_out == listed["count"], (
                "%d of %d processes left out, the list holds %d, count %r" % (
                    left_out, total, len(listed["info"]), listed["count"]))
            continue
        while at < len(classes) and classes[at].get("guid") != guid:
            at += 1
        assert at < len(classes), "no class %s (after the classes of the earlier lines) for %r" % (guid, what)
        assert len(classes[at]["list"]) == total - left_out, "class %s keeps %d names, the log says %d" % (
            guid, len(classes[at]["list"]), total - left_out)
        at += 1


def check_block(lines, report, clock_runs_forward=True):
    """Checks one block against the report of the same call; returns
    (stage figures by key, total, collector lines and too-long warnings).
    A report of None (the printer out of memory) is checked for the lines
    only; a clock that may stand still or run backwards (clock_runs_forward
    False) may give figures below zero.

    A section is in the report exactly when its stage line says it succeeded
    and no warning says it was left out for length. Those warnings come after
    "Finish getting devices info!" (the report is printed then), one for each
    section left out, the last of the report first. A report too long for
    the buffer shortens its lists before it leaves out a section: one warning
    for each list shortened (LIST_TOO_LONG), after those of the sections."""
    assert TIMESTAMP.match(lines[0]), lines[0]
    assert lines[1] == " Begin detect_query", lines[1]
    create = _figure(lines[2], "Create all cJson Objects cost : %d ms")
    assert create is not None, lines[2]
    figures, extra, succeeded, i = {"create": create}, [], [], 3
    for key, ok, fail in STAGES:
        while True:
            line = lines[i]
            i += 1
            good, bad = _figure(line, ok), _figure(line, fail)
            if good is not None or bad is not None:
                break
            extra.append(line)
        if good is not None:
            succeeded.append(key)
        figures[key] = good if good is not None else bad
    assert lines[i] == "Finish getting devices info!", lines[i]
    i += 1
    left_out = []
    while TOO_LONG.match(lines[i]):
        left_out.append(TOO_LONG.match(lines[i]).group(1))
        extra.append(lines[i])
        i += 1
    shortened = []
    while LIST_TOO_LONG.match(lines[i]):
        m = LIST_TOO_LONG.match(lines[i])
        shortened.append((int(m.group(1)), int(m.group(2)), m.group(3), m.group(4)))
        extra.append(lines[i])
        i += 1
    # Sections go from the end of the report, which holds the succeeded ones in order.
    assert left_out == succeeded[::-1][:len(left_out)], (left_out, succeeded)
    check_shortened(report, shortened)
    for key, _, _ in STAGES:
        if report is None:
            break
        expected = key in succeeded and key not in left_out
        assert (key in report) == expected, "%s: log says %s" % (
            key, "left out" if key in left_out else "succeeded" if key in succeeded else "failed")
    figures["transform"] = _figure(lines[i], "Finish transforming char to wchar_t, cost : %d ms")
    assert figures["transform"] is not None, lines[i]
    total = _figure(lines[i + 1], "Return, all cost : %d ms")
    assert total is not None, lines[i + 1]
    assert len(lines) == i + 2, lines[i + 2:]
    if not clock_runs_forward:
        return figures, total, extra
    for value in figures.values():
        assert value >= 0
    # The chain leaves no gaps: only the time before the header's reading is outside it.
    assert total >= sum(figures.values()), (total, figures)
    return figures, total, extra
