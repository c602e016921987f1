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


def check_block(lines, report):
    """Checks one block against the report of the same call; returns
    (stage figures by key, total, collector lines)."""
    assert TIMESTAMP.match(lines[0]), lines[0]
    assert lines[1] == " Begin detect_query", lines[1]
    create = _figure(lines[2], "Create all cJson Objects cost : %d ms")
    assert create is not None, lines[2]
    figures, extra, i = {"create": create}, [], 3
    for key, ok, fail in STAGES:
        while True:
            line = lines[i]
            i += 1
            good, bad = _figure(line, ok), _figure(line, fail)
            if good is not None or bad is not None:
                break
            extra.append(line)
        assert (good is not None) == (key in report), "%s: log says %r" % (key, line)
        figures[key] = good if good is not None else bad
    while lines[i].startswith("[WARNING] report too long"):
        extra.append(lines[i])
        i += 1
    assert lines[i] == "Finish getting devices info!", lines[i]
    figures["transform"] = _figure(lines[i + 1], "Finish transforming char to wchar_t, cost : %d ms")
    assert figures["transform"] is not None, lines[i + 1]
    total = _figure(lines[i + 2], "Return, all cost : %d ms")
    assert total is not None, lines[i + 2]
    assert len(lines) == i + 3, lines[i + 3:]
    for value in figures.values():
        assert value >= 0
    # The chain leaves no gaps: only the time before the header's reading is outside it.
    assert total >= sum(figures.values()), (total, figures)
    return figures, total, extra
