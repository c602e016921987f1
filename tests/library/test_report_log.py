"""The tests' own reading of the diagnostic log (report_log.py): blocks split
as the viewer splits them, and the lines of a report too long for the
result buffer checked against the report. Needs no build."""
import unittest

import report_log

HEAD = ["2026/12/22  15: 8:13", " Begin detect_query", "Create all cJson Objects cost : 0 ms"]
STAGES = ["GetMediaDeviceInfo cost : 2 ms", "GetProcessInfo cost : 1009 ms", "GetCoreDeviceInfo cost : 4 ms",
          "GetOSSystemInfo cost : 0 ms", "GetNetInfo cost : 7 ms", "GetAllDeviceInfo cost : 0 ms",
          "Finish getting devices info!"]
TAIL = ["Finish transforming char to wchar_t, cost : 0 ms", "Return, all cost : 1030 ms"]


def log_bytes(*blocks):
    return "".join("\r\n".join(b) + "\r\n" for b in blocks).encode("latin-1")


def report(addresses=2, processes=2):
    adapter = {"name": "eth0", "ID": 1, "type": "IF_TYPE_ETHERNET_CSMACD", "status": "avtive",
               "IP": {"list": [{"family": "AF_INET", "addr": "192.0.2.%d" % i} for i in range(addresses)], "count": addresses}}
    return {
        "process": {"process": {"count": processes, "info": [{"name": "p%d" % i} for i in range(processes)]}},
        "net": {"networkCard": {"list": [adapter], "count": 1}},
    }


class SplitBlocks(unittest.TestCase):
    def test_a_partial_block_stays_apart_from_the_next(self):
        # A host that exited in the middle of its call: no last lines, no empty line.
        partial = HEAD + STAGES[:2]
        whole = HEAD + STAGES + TAIL + [""]
        blocks = report_log.split_blocks(log_bytes(partial, whole, whole))
        self.assertEqual(blocks, [partial, HEAD + STAGES + TAIL, HEAD + STAGES + TAIL])
        # And at the end of the file.
        self.assertEqual(report_log.split_blocks(log_bytes(whole, partial)), [HEAD + STAGES + TAIL, partial])

    def test_a_whole_block_ends_with_one_empty_line(self):
        with self.assertRaises(AssertionError):
            report_log.split_blocks(log_bytes(HEAD + STAGES + TAIL, HEAD + STAGES + TAIL + [""]))
        with self.assertRaises(AssertionError):
            report_log.split_blocks(b"2026/12/22  15: 8:13\n Begin detect_query\n")


class ShortenedLists(unittest.TestCase):
    def check(self, too_long, kept):
        lines = HEAD + ["[ERROR] GetMediaDeviceInfo fail, cost : 2 ms"] + STAGES[1:] + too_long + TAIL
        report_log.check_block(lines, kept)

    def test_lists_cut_to_one_length_and_sections_of_any_place(self):
        # "coreDevice", "system" and "devices" went; "net" after them stayed.
        dropped = ['[WARNING] report too long, "devices" left out', '[WARNING] report too long, "system" left out',
                   '[WARNING] report too long, "coreDevice" left out']
        cut = ["[WARNING] report too long, 8 of 10 processes left out",
               "[WARNING] report too long, 2598 of 2600 addresses of network adapter 1 left out"]
        self.check(dropped + cut, report(2, 2))

    def test_what_the_lines_and_the_report_must_agree_on(self):
        cases = [
            ("cut to different lengths", ["[WARNING] report too long, 7 of 10 processes left out",
                                          "[WARNING] report too long, 2598 of 2600 addresses of network adapter 1 left out"],
             report(2, 3)),
            ("a list emptied", ["[WARNING] report too long, 10 of 10 processes left out"], report(2, 0)),
            ("a line for a list the report keeps whole",
             ["[WARNING] report too long, 2 of 4 addresses of network adapter 2 left out"], report(2, 2)),
            ("sections not the last first", ['[WARNING] report too long, "system" left out',
                                             '[WARNING] report too long, "devices" left out'],
             dict(report(2, 2), coreDevice={})),
        ]
        for what, lines, kept in cases:
            with self.subTest(what):
                with self.assertRaises(AssertionError):
                    self.check(lines, kept)


if __name__ == "__main__":
    unittest.main()
