"""Texts of the double-byte code pages and of UTF-8 through the report
printer and the cuts at a 1000-byte buffer bound, on Wine's real conversion in
code pages 932, 936, 949 and 950, 65001 (UTF-8, through a copy of the probe
with a manifest) and 1252: each printed report, converted to UTF-16 by the
library, must parse with Python's JSON parser and give every whole text back
as it was; a lead byte that nothing completes, and every byte of an
incomplete or ill-formed UTF-8 sequence, is dropped."""
import json
import os
import unittest

import vantrel_wine

PROBE = os.path.join(vantrel_wine.TEST_BIN, "ansi_text_probe.exe")
BOUND = 1000  # the device class and display adapter buffers

# Per code page: the locale Wine takes it from, Python's codec for it,
# characters whose trail byte is 0x5C, one whose trail byte is 0x7C, one whose
# trail byte is itself a lead byte value, a lead byte, and a lead and trail
# byte that the code page leaves unassigned (or None).
CODE_PAGES = {
    932: ("ja_JP.UTF-8", "cp932", "\u30bd\u8868\u80fd\u5341", "\u30dd", "\u30e1", 0x83, [0x85, 0x40]),  # ソ表能十 ポ メ
    936: ("zh_CN.UTF-8", "gbk", "\u4e57\u5630\u596c", "\u5104", "\u4e2d", 0x81, None),  # 乗嘰奬 億 中
    # 949 has no trail byte 0x5C or 0x7C; its trail bytes 0x41-0x5A and
    # 0x61-0x7A look like ASCII letters instead (갂 is 0x81 0x41).
    949: ("ko_KR.UTF-8", "cp949", "\uac02\ud55c\uad6d", "", "\ud55c", 0xB0, None),  # 갂한국 한
    950: ("zh_TW.UTF-8", "cp950", "\u529f\u8a31\u4e48", "\u56db", "\u4e2d", 0xA5, None),  # 功許么 四 中
}


def text(t):
    return "t:" + t.encode("utf-8").hex()


def raw(b):
    return "x:" + bytes(b).hex()


def cases(trail_5c, trail_7c, lead_valued_trail, lead, unassigned):
    """(name, bound, pieces, expected text, whether a lead byte is dropped) for
    one code page."""
    c, w = trail_5c[0], lead_valued_trail
    # A pair the code page leaves unassigned is no character: its lead byte is
    # dropped and its trail byte read on its own ("@" for 0x40).
    extra = [("unassigned_pair", 0, [text("a"), raw(unassigned), text("b")],
              "a" + chr(unassigned[1]) + "b", True)] if unassigned else []
    return extra + [
        ("whole", 0, [text('%s "%s" \\%s\t%s/' % (trail_5c, trail_7c, c, trail_5c))],
         '%s "%s" \\%s\t%s/' % (trail_5c, trail_7c, c, trail_5c), False),
        ("trail_before_quote", 0, [text("x" + c)], "x" + c, False),
        ("lone_lead_at_end", 0, [text("ab"), raw([lead])], "ab", True),
        ("lead_before_quote", 0, [text("a"), raw([lead]), text('"b')], 'a"b', True),
        ("lead_before_control", 0, [text("a"), raw([lead, 0x0A]), text("b")], "a\nb", True),
        ("lead_before_non_trail", 0, [text("a"), raw([lead, 0x7F]), text("b")], "a\x7fb", True),
        # At the 1000-byte bound, as the platform fills the buffer.
        ("fits_with_terminator", BOUND, [text("a" * 997 + c)], "a" * 997 + c, False),
        ("pair_on_the_bound", BOUND, [text("a" * 998 + c)], "a" * 998, False),
        ("pair_before_the_bound", BOUND, [text("a" * 997 + w + "b")], "a" * 997 + w, False),
        ("lead_on_the_bound", BOUND, [text("a" * 999 + w + w)], "a" * 999, False),
        ("pairs_only", BOUND, [text(w * 500)], w * 499, False),
        ("pairs_after_one_byte", BOUND, [text("b" + w * 500)], "b" + w * 499, False),
        ("lone_lead_inside_the_bound", BOUND, [text("a" * 998), raw([lead])], "a" * 998, True),
    ]


def run_probe(workdir, locale, case_list, probe=PROBE):
    path = os.path.join(workdir, "cases.txt")
    with open(path, "w", encoding="utf-8") as f:
        for name, bound, pieces, *_ in case_list:
            f.write("\t".join([name, str(bound)] + pieces) + "\n")
    result = vantrel_wine.wine([probe, "Z:" + path.replace("/", "\\")], cwd=workdir, env={"LC_ALL": locale})
    code_page, hex_line, report = result.stdout.decode("utf-8").split("\n", 2)
    return int(code_page), json.loads(hex_line), report.rstrip("\n")


class DoubleByteText(vantrel_wine.TempDirTest):
    def test_printed_texts_parse_and_whole_texts_come_back(self):
        for code_page, (locale, codec, trail_5c, trail_7c, lead_valued_trail, lead, unassigned) in CODE_PAGES.items():
            with self.subTest(code_page=code_page):
                case_list = cases(trail_5c, trail_7c or "|", lead_valued_trail, lead, unassigned)
                got_page, sent, report_text = run_probe(self.dir, locale, case_list)
                self.assertEqual(got_page, code_page)
                report = json.loads(report_text)
                for name, _, _, expected, dropped in case_list:
                    self.assertEqual(report[name], expected, name)
                    if not dropped:  # what went into the printer, cut or whole
                        self.assertEqual(bytes.fromhex(sent[name]), expected.encode(codec), name)
                # The characters chosen really put 0x5C and 0x7C after a lead
                # byte, and a lead byte value after another.
                if code_page != 949:
                    self.assertEqual([ch.encode(codec)[1] for ch in trail_5c], [0x5C] * len(trail_5c))
                    self.assertEqual(trail_7c.encode(codec)[1], 0x7C)
                self.assertGreaterEqual(lead_valued_trail.encode(codec)[1], 0x81)
                if unassigned:
                    with self.assertRaises(UnicodeDecodeError):
                        bytes(unassigned).decode(codec)

    def test_single_byte_code_page_keeps_every_byte(self):
        # Code page 1252: every byte from 0x20 up is a character of its own.
        every = [b for b in range(0x20, 0x100) if b not in (0x81, 0x8D, 0x8F, 0x90, 0x9D)]
        expected = bytes(every).decode("cp1252")
        case_list = [("every_byte", 0, [raw(every)], expected, False),
                     ("cut", BOUND, [raw(every * 4)], bytes(every * 4)[:BOUND - 1].decode("cp1252"), False)]
        got_page, sent, report_text = run_probe(self.dir, "C.UTF-8", case_list)
        self.assertEqual(got_page, 1252)
        report = json.loads(report_text)
        for name, _, _, text_expected, _ in case_list:
            self.assertEqual(report[name], text_expected, name)
        self.assertIn('"every_byte":\t"%s"' % expected.replace("\\", "\\\\").replace('"', '\\"'), report_text)


# Characters of two, three and four bytes in UTF-8 (the last a surrogate pair
# in UTF-16), and the ill-formed sequences of RFC 3629, each between "a" and "b".
E2, E3, E4 = "\u00e9", "\u8868", "\U0001F600"  # é 表 😀
ILL_FORMED = {
    "continuation_alone": [0x80], "overlong_two": [0xC0, 0xAF], "overlong_three": [0xE0, 0x80, 0xAF],
    "overlong_four": [0xF0, 0x8F, 0xBF, 0xBF], "surrogate": [0xED, 0xA0, 0x80], "above_10ffff": [0xF4, 0x90, 0x80, 0x80],
    "lead_f5": [0xF5, 0x80, 0x80, 0x80], "byte_ff": [0xFF], "three_cut_by_a_letter": [0xE8, 0xA1],
    "four_cut_by_a_letter": [0xF0, 0x9F, 0x98],
}
PROCESS_NAME_ROOM = 127


def utf8_cases():
    """(name, bound, pieces, expected text, whether bytes are dropped)."""
    whole = '%s%s%s "q" \\%s\t/' % (E2, E3, E4, E3)
    table = [
        ("whole", 0, [text(whole)], whole, False),
        # A member's conversion is sized by what it needs: ten characters of
        # three bytes, more than 2 x 10 + 1 bytes.
        ("member_whole", 0, [text("\u30b9\u30d4\u30fc\u30ab\u30fc\u8868\u793a\u30bd\u30d5\u30c8")],
         "\u30b9\u30d4\u30fc\u30ab\u30fc\u8868\u793a\u30bd\u30d5\u30c8", False),
        ("member_pairs", 0, [text(E4 * 9)], E4 * 9, False),
        ("incomplete_at_end", 0, [text("ab"), raw([0xE8, 0xA1])], "ab", True),
        ("incomplete_four_at_end", 0, [text("ab"), raw([0xF0, 0x9F, 0x98])], "ab", True),
        ("incomplete_before_quote", 0, [text("a"), raw([0xE8]), text('"b')], 'a"b', True),
        ("incomplete_before_control", 0, [text("a"), raw([0xC3, 0x0A]), text("b")], "a\nb", True),
        # At the 1000-byte bound, as the platform fills the buffer.
        ("three_fits", BOUND, [text("a" * 996 + E3)], "a" * 996 + E3, False),
        ("three_on_the_bound", BOUND, [text("a" * 997 + E3)], "a" * 997, False),
        ("three_past_the_bound", BOUND, [text("a" * 998 + E3)], "a" * 998, False),
        ("four_fits", BOUND, [text("a" * 995 + E4)], "a" * 995 + E4, False),
        ("four_on_the_bound", BOUND, [text("a" * 996 + E4)], "a" * 996, False),
        ("four_past_the_bound", BOUND, [text("a" * 998 + E4)], "a" * 998, False),
        ("twos_only", BOUND, [text(E2 * 500)], E2 * 499, False),
        ("twos_after_one_byte", BOUND, [text("b" + E2 * 500)], "b" + E2 * 499, False),
        ("threes_only", BOUND, [text(E3 * 334)], E3 * 333, False),
        # A text that ends in an incomplete sequence inside its bound is cut
        # after its last whole character before it reaches the printer.
        ("incomplete_inside_the_bound", BOUND, [text("a" * 997), raw([0xE8, 0xA1])], "a" * 997, False),
        # The process name's 127 bytes.
        ("name_fits", "f%d" % PROCESS_NAME_ROOM, [text("a" + E3 * 42)], "a" + E3 * 42, False),
        ("name_three_on_the_bound", "f%d" % PROCESS_NAME_ROOM, [text(E3 * 43)], E3 * 42, False),
        ("name_three_past_the_bound", "f%d" % PROCESS_NAME_ROOM, [text("ab" + E3 * 42)], "ab" + E3 * 41, False),
        ("name_four_fits", "f%d" % PROCESS_NAME_ROOM, [text("aaa" + E4 * 31)], "aaa" + E4 * 31, False),
        ("name_four_on_the_bound", "f%d" % PROCESS_NAME_ROOM, [text(E4 * 32)], E4 * 31, False),
        # The conversion into a room too small drops whole characters.
        ("room_three", "w10", [text(E3 * 4)], E3 * 3, False),
        ("room_three_exact", "w13", [text(E3 * 4)], E3 * 4, False),
        ("room_pair", "w6", [text("ab" + E4)], "ab", False),
        ("room_pair_exact", "w7", [text("ab" + E4)], "ab" + E4, False),
    ]
    table += [("ill_formed_" + name, 0, [text("a"), raw(sequence), text("b")], "ab", True)
              for name, sequence in ILL_FORMED.items()]
    return table


class Utf8Text(vantrel_wine.TempDirTest):
    def test_printed_texts_parse_and_whole_texts_come_back(self):
        probe = vantrel_wine.utf8_copy(PROBE, self.dir, "ansi_text_probe_utf8.exe")
        case_list = utf8_cases()
        got_page, sent, report_text = run_probe(self.dir, "C.UTF-8", case_list, probe)
        self.assertEqual(got_page, 65001)
        report = json.loads(report_text)
        self.assertEqual(list(report), [c[0] for c in case_list])
        self.assertNotIn("\ufffd", report_text)
        for name, _, _, expected, dropped in case_list:
            with self.subTest(name):
                self.assertEqual(report[name], expected)
                went_in = bytes.fromhex(sent[name])
                if dropped:  # the printer, not the conversion, dropped them
                    self.assertNotEqual(went_in, expected.encode("utf-8"))
                else:  # what went into the printer, cut or whole
                    self.assertEqual(went_in, expected.encode("utf-8"))
        # Python's decoder agrees that each sequence is ill-formed.
        for name, sequence in ILL_FORMED.items():
            with self.assertRaises(UnicodeDecodeError, msg=name):
                bytes(sequence).decode("utf-8")


if __name__ == "__main__":
    unittest.main()
