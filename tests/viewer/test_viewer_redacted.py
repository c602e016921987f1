"""The viewer marks the placeholders of a report that vantrel-query.exe
--redact rewrote: the fixed report of test_redact.py goes through the host
with the stand-in DLL, with and without --redact, into a page of --html that
Chromium renders. The redacted page says once at the top that the host
redacted it, marks [computer], [user] and every placeholder address with its
family and range; the plain page of the same report, whose 192.0.2.10 is an
address of its own, marks nothing."""
import os
import re

import test_html_report
import test_redact
import vantrel_wine
import viewer_page as vp

MARKED_ADDRESS = re.compile(r'<span class="redacted" title="[^"]*">([^<]*)<span class="redacted-label">([^<]*)</span></span>')
MARKED_NAME = re.compile(r'<span class="redacted" title="the (computer|user) name, redacted">([^<]*)</span>')


def marked_addresses(dom):
    return set(MARKED_ADDRESS.findall(dom))


def section(rendered, element_id):
    """The dumped markup of the element with this id, to the next card."""
    start = rendered.dom.index('id="%s"' % element_id)
    end = rendered.dom.find("<section", start)
    return rendered.dom[start:end if end >= 0 else len(rendered.dom)]


class RedactedPage(vp.ViewerTest):
    def page_of(self, name, *extra):
        folder = os.path.join(self.dir, name)
        os.mkdir(folder)
        text = vantrel_wine.report_text(test_redact.CANNED)
        vantrel_wine.canned_host(folder, text, test_html_report.canned_log(["GetMediaDeviceInfo cost : 1 ms"]))
        result = vantrel_wine.wine([os.path.join(folder, "vantrel-query.exe"), "--html", "page.html"] + list(extra), cwd=folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        return vp.render_file(os.path.join(folder, "page.html"))

    def test_placeholders_of_a_redacted_report_are_marked(self):
        page = self.page_of("redacted", "--redact")
        self.assertFalse(page.has_message(), page.by_id["message"])
        self.assertIn("This report was redacted by the host.", page.by_id["redacted-note"])
        self.assertEqual(page.dom.count('id="redacted-note"'), 1)
        self.assertLess(page.dom.index('id="redacted-note"'), page.dom.index('id="sections"'))
        # Every address of the adapter, and the one inside its name; loopback stays unmarked.
        network = section(page, "network")
        self.assertEqual(marked_addresses(network), {
            ("fe80:0:0:0:0:ff:fe00:1", "redacted (IPv6, link-local, identifier from a hardware address)"),
            ("192.0.2.1", "redacted (IPv4, public)"),
            ("10.0.0.1", "redacted (IPv4, private)"),
            ("2001:db8:0:0:0:ff:fe00:1", "redacted (IPv6, global, identifier from a hardware address)"),
        })
        for loopback in ("127.0.0.1", "0:0:0:0:0:0:0:1"):
            self.assertIn(loopback, page.by_id["network"])
        self.assertIn(("computer", "[computer]"), MARKED_NAME.findall(network))
        # The names wherever they stand: the machine, a process, an audio device, a device's path.
        self.assertEqual(set(MARKED_NAME.findall(section(page, "machine"))), {("computer", "[computer]"), ("user", "[user]")})
        for element_id in ("processes", "media", "devices"):
            self.assertIn(("user", "[user]"), MARKED_NAME.findall(section(page, element_id)), element_id)
        self.assertIn(("02-00-00-00-00-01", "redacted (hardware address)"), marked_addresses(section(page, "devices")))
        # Texts that hold no placeholder stay as they are.
        self.assertIn("audiodg.exe", page.by_id["process-table"])
        self.assertNotIn('class="redacted', section(page, "disks"))

    def test_a_plain_report_marks_nothing(self):
        page = self.page_of("plain")
        self.assertFalse(page.has_message(), page.by_id["message"])
        # (The page's script holds these names too, written otherwise.)
        self.assertEqual(page.dom.count('id="redacted-note"'), 0)
        self.assertEqual(page.dom.count('class="redacted'), 0)
        self.assertIn("192.0.2.10", page.by_id["network"])
        self.assertIn(test_redact.COMPUTER, page.by_id["machine"])
