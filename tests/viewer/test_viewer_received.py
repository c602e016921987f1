"""A received page read by the viewer against Chromium's own HTML parser
(DOMParser): over pages as --html writes them and hostile ones made from
them, the viewer either refuses a page or takes exactly the report and log
elements the browser finds, with the same text."""
import json
import os
import random
import unittest

import vantrel_wine
import viewer_page as vp

SOURCES = os.path.join(vp.ROOT, "viewer", "src")
FAKE = '<script type="application/json" id="vantrel-report">{"fake": 1}</script>'
FAKE_LOG = '<script type="text/plain" id="vantrel-log" data-encoding="json">"fake log"</script>'
REPORT_OPEN = '<script type="application/json" id="vantrel-report">'

# Snippets put into a page, each a way markup can hide, move or add an element.
HOSTILE = [
    '</p title="><script type=application/json id=vantrel-report>{"fake": 1}</script>">',
    "<!-- --!>" + FAKE + " -->",
    "<!-->" + FAKE + "-->",
    "<!--->" + FAKE + "-->",
    "<svg><![CDATA[" + FAKE + "]]></svg>",
    "<template>" + FAKE + "</template>",
    "<svg><title>",
    "<math><mi>",
    "<noscript>" + FAKE + "</noscript>",
    "<textarea>",
    "<plaintext>",
    "<table><tr><td>",
    "<select>",
    "<iframe srcdoc='" + FAKE + "'></iframe>",
    "<title>" + FAKE + "</title x>",
    "<style>" + FAKE + "</style >",
    "<script><!--<script>",
    '<div id="vantrel-report">{"fake": 1}</div>',
    '<html id="vantrel-report">',
    '<body id="vantrel-log">',
    '<div title=\'' + FAKE + '\'>',
    "<div id=&#118;antrel-report>",
    '<meta charset="windows-1252">',
    "\0",
    FAKE,
    FAKE_LOG,
]
# Markup of the viewer's own vocabulary: a page holding it is still one.
BENIGN = ["<div>text &amp; more</div>", "<!-- a remark -->", '<span class="x" hidden>s</span>', "\n\n", "plain text"]


def module_script(names):
    """The modules as the page's loader holds them (see cmake/assemble_viewer.cmake)."""
    parts = ["var modules = {}, loaded = {};",
             "function require(name) { if (loaded[name]) return loaded[name].exports;"
             " var module = loaded[name] = { exports: {} }; modules[name](module, module.exports, require); return module.exports; }"]
    for name in names:
        with open(os.path.join(SOURCES, name), encoding="utf-8") as f:
            parts.append('modules["./%s"] = function (module, exports, require) {\n%s};' % (name, f.read()))
    return "\n".join(parts)


# For each page: what the viewer takes, and what DOMParser finds under the two ids.
PROBE = """
var received = require("./received_page.js");
var pages = JSON.parse(document.getElementById("pages").textContent);
var out = pages.map(function (text) {
  var viewer = received.readReceivedPage(text);
  var doc = new DOMParser().parseFromString(text, "text/html");
  function found(id) {
    var e = doc.getElementById(id);
    return e && { tag: e.localName, ns: e.namespaceURI, type: e.getAttribute("type"), encoding: e.getAttribute("data-encoding"), text: e.textContent };
  }
  return { viewer: viewer, report: found("vantrel-report"), log: found("vantrel-log") };
});
var pre = document.createElement("pre");
pre.id = "results";
pre.textContent = JSON.stringify(out);
document.body.appendChild(pre);
"""


class ReceivedPageAgainstTheBrowser(vp.ViewerTest):
    def written(self):
        report = vantrel_wine.report_text({"system": {"name": {"computerName": "</script><script>alert(1)</script>", "userName": "a&b"}}})
        log = "2026/12/22  15: 8:13\r\n Begin detect_query\r\n[ERROR] <!--<script> & \u30ed\u30b0\r\n"
        page = vp.page_with(report, log)
        # The viewer's own script made short: the pages are many.
        head, rest = page.split("\n<script>\n", 1)
        return head + "\n<script>\nvar viewer = 1;\n</script>\n</body>\n</html>\n", report, log

    def variants(self, page):
        """The page as written, with line ends and a mark of other writers, and
        with hostile and benign snippets at the places a tag can start."""
        cut = page.index(REPORT_OPEN)
        places = [i for i in range(len(page)) if page[i] == "<" and i <= cut + len(REPORT_OPEN) + 40] + [len(page) - 20]
        rng = random.Random(28)
        pages = [(page, "as written"), ("\ufeff" + page, "byte-order mark"), (page.replace("\n", "\r\n"), "CR LF")]
        for snippet in HOSTILE + BENIGN:
            for at in rng.sample(places, 6) + [cut, cut + len(REPORT_OPEN)]:
                pages.append((page[:at] + snippet + page[at:], "%r at %d" % (snippet, at)))
        for _ in range(150):
            text = page
            for snippet in rng.sample(HOSTILE + BENIGN * 3, 2):
                at = rng.choice(places)
                text = text[:at] + snippet + text[at:]
            pages.append((text, "two snippets"))
        pages.append((page.replace(REPORT_OPEN, REPORT_OPEN.replace('"vantrel-report"', '"&#118;antrel-report"')), "id by reference"))
        return pages

    def test_the_viewer_takes_what_the_browser_finds_or_refuses(self):
        page, report, log = self.written()
        pages = self.variants(page)
        test_page = ('<!DOCTYPE html><html><body><script type="application/json" id="pages">%s</script><script>%s\n%s</script></body></html>'
                     % (vp.html_safe_json(json.dumps([p for p, _ in pages])), module_script(["visible.js", "received_page.js"]), PROBE))
        rendered = vp.render(test_page, self.dir)
        results = json.loads(rendered.by_id["results"])
        self.assertEqual(len(results), len(pages))
        accepted = 0
        for (text, what), r in zip(pages, results):
            viewer = r["viewer"]
            if viewer["reportText"] is None:
                self.assertTrue(viewer["problems"], what)
                continue
            accepted += 1
            with self.subTest(what):
                self.assertEqual(viewer["problems"], [], what)
                browser_report, browser_log = r["report"], r["log"]
                self.assertIsNotNone(browser_report, what)
                self.assertEqual((browser_report["tag"], browser_report["ns"], browser_report["type"]),
                                 ("script", "http://www.w3.org/1999/xhtml", "application/json"), what)
                self.assertEqual(viewer["reportText"], browser_report["text"].strip(" \t\n\r"), what)
                self.assertEqual((browser_log["tag"], browser_log["encoding"]), ("script", "json"), what)
                self.assertEqual(viewer["logText"], json.loads(browser_log["text"]), what)
        # The page as written, with a mark or CR LF, and with benign markup is taken;
        # the report and log it gives are the ones written.
        self.assertEqual([r["viewer"]["problems"] for r in results[:3]], [[], [], []])
        self.assertEqual(json.loads(results[0]["viewer"]["reportText"]), json.loads(report))
        self.assertEqual(results[0]["viewer"]["logText"], log)
        self.assertGreater(accepted, 20)
        # Every page with one hostile snippet in its markup is refused (inside the
        # text of its title or style the snippet is text to the browser as well).
        raw = [(page.index("<%s>" % tag), page.index("</%s>" % tag)) for tag in ("title", "style")]
        hostile = [(what, r) for (_, what), r in zip(pages, results) if any(what.startswith(repr(s) + " at ") for s in HOSTILE)]
        self.assertEqual(len(hostile), len(HOSTILE) * 8)
        for what, r in hostile:
            at = int(what.rsplit(" at ", 1)[1])
            if not any(start < at <= end for start, end in raw):
                self.assertIsNone(r["viewer"]["reportText"], "taken: " + what)
        self.assertIsNone(results[-1]["viewer"]["reportText"], "the id by reference")

if __name__ == "__main__":
    unittest.main()
