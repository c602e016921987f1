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
    """The log file's bytes as blocks of lines, read as the viewer reads them
    (viewer/src/log.js): a block starts at a time stamp followed by
    " Begin detect_query", so that a partial block (a host that exited in the
    middle of a call) stays apart from the block after it. Every line ends in
    CR LF (text mode), and a whole block (its last line "Return, all cost")
    ends with an empty line, which the blocks returned leave out."""
    text = data.decode("latin-1")
    assert "\n" not in text.replace("\r\n", ""), "a line feed without carriage return"
    assert text == "" or text.endswith("\r\n"), "the log's last line has no line end"
    lines = text.split("\r\n")[:-1]
    blocks, current = [], None
    for i, line in enumerate(lines):
        starts = TIMESTAMP.match(line) and i + 1 < len(lines) and lines[i + 1] == " Begin detect_query"
        if starts or current is None:
            current = []
            blocks.append(current)
        current.append(line)
    out = []
    for block in blocks:
        body = list(block)
        while body and body[-1] == "":
            body.pop()
        if not body:
            continue
        if body[-1].startswith("Return, all cost : "):
            assert len(block) == len(body) + 1, "a whole block not followed by exactly one empty line: %r" % body[:2]
        out.append(body)
    return out


TOO_LONG = re.compile(r'^\[WARNING\] report too long, "(\w+)" left out$')
# A list the report shortened, by what the log calls it: the process list,
# the display adapters, the audio devices of each direction, the network
# adapters, the addresses of one adapter (by its "ID"), the device classes,
# or the names of one device class (by its GUID).
LIST_TOO_LONG = re.compile(
    r'^\[WARNING\] report too long, (\d+) of (\d+) (processes|display adapters|audio playout devices|'
    r'audio recording devices|network adapters|addresses of network adapter \d+|device classes|'
    r'device names of class \{[0-9A-Fa-f-]*\}) left out$')


def _at(value, *path):
    for key in path:
        value = value.get(key) if isinstance(value, dict) else None
    return value


def _lists(report):
    """Every list the report may shorten that it holds, as (what, items,
    count or None); a device class's names as ("device names of class GUID", ...)."""
    out = []

    def add(what, items, count):
        if isinstance(items, list):
            out.append((what, items, count))

    add("display adapters", _at(report, "media", "displayCard", "info"), _at(report, "media", "displayCard", "count"))
    for direction in ("playout", "recording"):
        add("audio %s devices" % direction, _at(report, "media", "audio", direction, "list"),
            _at(report, "media", "audio", direction, "count"))
    add("processes", _at(report, "process", "process", "info"), _at(report, "process", "process", "count"))
    adapters = _at(report, "net", "networkCard", "list")
    add("network adapters", adapters, _at(report, "net", "networkCard", "count"))
    for adapter in adapters if isinstance(adapters, list) else []:
        add("addresses of network adapter %s" % _at(adapter, "ID"), _at(adapter, "IP", "list"), _at(adapter, "IP", "count"))
    classes = report.get("devices")
    add("device classes", classes, None)
    for entry in classes if isinstance(classes, list) else []:
        add("device names of class %s" % _at(entry, "guid"), _at(entry, "list"), None)
    return out


def check_shortened(report, shortened):
    """Checks the list warnings [(left out, of, what)] against the report:
    each names, in the report's order, a list that keeps what the line says,
    its "count" saying the same; every list cut keeps one common number of
    items, at least one. (A list may be longer than that: one whose offer
    found no memory is not shortened, which only the call itself knows.)"""
    kept = set()
    for left_out, total, what in shortened:
        assert 0 < left_out < total, "%d of %d %s left out: a shortened list keeps at least one item" % (left_out, total, what)
        kept.add(total - left_out)
    assert len(kept) <= 1, "lists cut to different lengths: %s" % sorted(kept)
    if report is None:
        return
    lists = _lists(report)
    at = 0
    for left_out, total, what in shortened:
        while at < len(lists) and lists[at][0] != what:
            at += 1
        assert at < len(lists), "no %s (after the lists of the earlier lines) in the report" % what
        _, items, count = lists[at]
        assert len(items) == total - left_out, "%s: %d listed, the log says %d of %d left out" % (
            what, len(items), left_out, total)
        assert count is None or count == len(items), "%s: count %r for %d listed" % (what, count, len(items))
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
    the buffer keeps the largest set of sections that fits with their lists
    at one item, chosen in the report's order, and shortens their lists: one
    warning for each list shortened (LIST_TOO_LONG), after those of the
    sections."""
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
        shortened.append((int(m.group(1)), int(m.group(2)), m.group(3)))
        extra.append(lines[i])
        i += 1
    # Sections that succeeded and went, each once, the last of the report first.
    order = [key for key, _, _ in STAGES]
    assert all(key in succeeded for key in left_out), (left_out, succeeded)
    assert left_out == sorted(set(left_out), key=order.index, reverse=True), left_out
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
