"""ANSI code-page text on the real path: a process name outside ASCII goes
into the report in the ANSI code page and comes back as the right UTF-16."""
import unittest

import vantrel_wine

CASES = [
    # (locale Wine takes its code page from, host name)
    ("C.UTF-8", "caf\u00e9-h\u00f4te.exe"),          # code page 1252: one byte a character
    ("ja_JP.UTF-8", "\u30c6\u30b9\u30c8.exe"),        # code page 932: two bytes a character
]


class AnsiText(vantrel_wine.TempDirTest):
    def test_host_name_survives_the_code_page_round_trip(self):
        for locale, name in CASES:
            with self.subTest(locale):
                exe = vantrel_wine.host_copy(name, self.dir)
                text, report, _ = vantrel_wine.run_query(exe=exe, cwd=self.dir, env={"LC_ALL": locale, "LOCPATH": vantrel_wine.LOCALES})
                names = [p["name"] for p in report["process"]["process"]["info"]]
                self.assertIn(name, names)
                self.assertIn('"name":\t"%s"' % name, text)


if __name__ == "__main__":
    unittest.main()
