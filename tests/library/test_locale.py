"""A host in a decimal-comma locale: the C runtime's locale is one for the
whole process, and a host that sets one (German, French, Spanish) before it
calls the library must still get a report whose numbers and sizes are those
the C locale writes, and keep its locale. The host (locale_host.cpp) is
linked to msvcrt.dll, as hosts built with mingw or older Visual C++ are, and
makes all its calls in one process: the first under the C locale, the
others under each locale in turn."""
import json
import os
import re
import unittest

import report_schema
import vantrel_wine

HOST = os.path.join(vantrel_wine.TEST_BIN, "locale_host.exe")
COMMA_LOCALES = ["German_Germany.1252", "French_France.1252", "Spanish_Spain.1252"]
SIZE_KEYS = {"pageSize", "totalPhys", "availPhys", "totalVirtual", "availVirtual", "qwTotalBytes", "qwFreeBytes"}
SIZE_TEXT = re.compile(r"\d+ B|\d+\.\d\d (KB|MB|GB)")
# A number as the report writes one: "%d" or "%.0f", "%f", or msvcrt's "%e".
NUMBER_TEXT = re.compile(r"-?\d+|-?\d+\.\d{6}|-?\d\.\d{6}e[+-]\d{3}")


def raw_texts(text):
    """The report with every number kept as the text the report wrote."""
    return json.loads(text, parse_int=str, parse_float=str)


def walk(item, path=()):
    if isinstance(item, dict):
        for key, value in item.items():
            yield from walk(value, path + (key,))
    elif isinstance(item, list):
        for value in item:
            yield from walk(value, path)
    else:
        yield path, item


class HostLocale(vantrel_wine.TempDirTest):
    def run_host(self, locales):
        result = vantrel_wine.wine([HOST, vantrel_wine.windows_path(os.path.join(vantrel_wine.DIST, "Vantrel.dll")),
                                    vantrel_wine.windows_path(self.dir)] + locales, cwd=self.dir, timeout=300)
        printed = result.stdout.decode("latin-1").split()
        reports = []
        for call in range(1, len(locales) + 1):
            with open(os.path.join(self.dir, "report-%d.json" % call), encoding="utf-8") as f:
                reports.append(f.read())
        return printed, reports

    def test_numbers_and_sizes_are_those_of_the_c_locale_in_every_locale(self):
        locales = ["C"] + COMMA_LOCALES
        printed, texts = self.run_host(locales)
        # Each locale really writes a decimal comma for the host itself.
        self.assertEqual(printed, [w for call, name in enumerate(locales, 1)
                                   for w in (str(call), name, "1.50" if name == "C" else "1,50")])
        plain = raw_texts(texts[0])
        for name, text in zip(locales, texts):
            with self.subTest(name):
                report_schema.validate_text(text)
                raw = raw_texts(text)
                numbers = []
                json.loads(text, parse_int=numbers.append, parse_float=numbers.append)
                self.assertTrue(numbers)
                for number in numbers:
                    self.assertRegex(number, "^(%s)$" % NUMBER_TEXT.pattern)
                for path, value in walk(raw):
                    if path[-1] in SIZE_KEYS:
                        self.assertRegex(value, "^(%s)$" % SIZE_TEXT.pattern, path)
                self.assertRegex(raw["coreDevice"]["cpu"]["freq"], r"^\d+(\.\d{6})?$")
                # The host facts of the first call, written alike in every locale.
                self.assertEqual(raw["coreDevice"]["mem"], plain["coreDevice"]["mem"])
                totals = [(d["name"], d["qwTotalBytes"], d["dwTotalCluster"]) for d in raw["coreDevice"]["disk"]["info"]]
                self.assertEqual(totals, [(d["name"], d["qwTotalBytes"], d["dwTotalCluster"])
                                          for d in plain["coreDevice"]["disk"]["info"]])
        # Sizes with decimals, so that a comma would have shown.
        self.assertTrue(any("." in value for path, value in walk(plain) if path[-1] in SIZE_KEYS))


if __name__ == "__main__":
    unittest.main()
