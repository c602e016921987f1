"""vantrel-query.exe --redact under Wine. With the stand-in DLL
(canned_vantrel.cpp) a fixed report goes through the host twice, with and
without --redact: every byte outside the replaced strings must be the same in
standard output, the saved files and the page. With the real DLL, in a
network namespace, a Unix host name and a user of the test's own: neither
name nor any address but loopback may be left anywhere the call wrote; and a
user name of double-byte characters under code page 932."""
import ipaddress
import json
import os
import re
import shutil
import subprocess
import unittest

import report_schema
import test_html_report
import test_net
import vantrel_wine
import viewer_page as vp

STRING = re.compile(r'"(?:[^"\\]|\\.)*"')


def changed_strings(test, plain, redacted):
    """Checks that the two JSON texts differ in string tokens only, that each
    changed token is escaped as the report printer escapes (as json.dumps does
    without ensure_ascii), and returns the changes as {old value: new value}."""
    test.assertEqual(STRING.split(plain), STRING.split(redacted), "bytes outside the strings differ")
    before, after = STRING.findall(plain), STRING.findall(redacted)
    test.assertEqual(len(before), len(after))
    changes = {}
    for old, new in zip(before, after):
        if old != new:
            test.assertEqual(new, json.dumps(json.loads(new), ensure_ascii=False))
            changes[json.loads(old)] = json.loads(new)
    return changes


def range_of(text):
    """The range an engineer reads from an address, told by Python's own parser."""
    ip = ipaddress.ip_address(text)
    nets = {4: [("loopback", "127.0.0.0/8"), ("unspecified", "0.0.0.0/32"), ("link-local", "169.254.0.0/16"),
                ("private", "10.0.0.0/8"), ("private", "172.16.0.0/12"), ("private", "192.168.0.0/16"),
                ("shared", "100.64.0.0/10")],
            6: [("loopback", "::1/128"), ("unspecified", "::/128"), ("link-local", "fe80::/10"),
                ("site-local", "fec0::/10"), ("unique-local", "fc00::/7"), ("multicast", "ff00::/8")]}
    for name, net in nets[ip.version]:
        if ip in ipaddress.ip_network(net):
            return name + ("/scope %x" % (ip.packed[1] & 15) if name == "multicast" else "")
    return "public" if ip.version == 4 else "global"


def hardware_address(text):
    """The six octets inside an IPv6 identifier of the ff:fe form, else None."""
    ip = ipaddress.ip_address(text)
    if ip.version != 6 or ip.packed[11:13] != b"\xff\xfe":
        return None
    iid = ip.packed[8:]
    return bytes([iid[0] ^ 2, iid[1], iid[2], iid[5], iid[6], iid[7]])


def check_placeholder(test, original, placeholder):
    """A replaced address: another address of the same family, range and
    identifier form, holding no octet of a hardware address inside the original."""
    if range_of(original) in ("loopback", "unspecified"):
        test.assertEqual(placeholder, original)
        return
    test.assertNotEqual(ipaddress.ip_address(placeholder), ipaddress.ip_address(original))
    test.assertEqual(range_of(placeholder), range_of(original), original)
    mac = hardware_address(original)
    test.assertEqual(hardware_address(placeholder) is not None, mac is not None, original)
    if mac:
        test.assertFalse(set(hardware_address(placeholder)) & (set(mac) - {0}), original)


# A fixed report: names and addresses in the places they stand on a real
# machine, characters that JSON escapes, and texts that must stay.
USER = 'zo"ra\\na'
COMPUTER = "QA-HOST-7"
CANNED = {
    "media": {"displayCard": {"info": [{"name": "Wine Adapter"}], "count": 1,
                              "mem": {"totalMemory": "125.00 MB", "dedicateMemory": "125.00 MB"}},
              "camera": {"info": [], "count": 0},
              "audio": {"playout": {"list": [{"name": "Headphones (ZO\"RA\\NA's earbuds)", "wChannels": 2,
                                              "dwFormats": ["11.025 kHz,mono,8-bit"]}], "count": 1},
                        "recording": {"list": [{"name": "Admin Tools mic \u8868\u793a\t\"x\"\u0001"}], "count": 1}}},
    "process": {"process": {"count": 3, "info": [
        {"name": USER + "-tool.exe", "cpu_usage": 0, "mem": "1.00 MB", "vmem": "0 B"},
        {"name": "audiodg.exe", "cpu_usage": 1, "mem": "2.00 MB", "vmem": "1.00 MB"},
        {"name": "vantrel-query.exe", "cpu_usage": 0, "mem": "3.00 MB", "vmem": "2.00 MB"}]},
        "totalCpuUsage": 1, "phyMemUsage": 20},
    "coreDevice": {"disk": {"info": [{"name": "C:\\", "qwTotalBytes": "9.50 GB", "qwFreeBytes": "1.25 GB",
                                      "dwTotalCluster": 2490368, "dwFreeCLusters": 327680,
                                      "dwSectPerClust": 8, "dwBytesPerSect": 512}], "count": 1},
                   "cpu": {"vendor": "GenuineIntel", "brand": "CPU", "type": "t", "arch": "a", "freq": 3.1, "num": 4},
                   "mem": {"pageSize": "4.00 KB", "totalPhys": "8.00 GB", "availPhys": "2.00 GB",
                           "totalVirtual": "2.00 GB", "availVirtual": "1.50 GB",
                           "totalPageFile": 17179869184, "availPageFile": 4294967296}},
    "system": {"os": {"osVersion": "Windows 7 Service Pack 1", "osBit": 32},
               "name": {"computerName": COMPUTER, "userName": USER},
               "dir": {"sysDir": "C:\\windows\\system32", "winDir": "C:\\windows"}},
    "net": {"networkCard": {"list": [
        {"name": "lo", "ID": 1, "type": "IF_TYPE_SOFTWARE_LOOPBACK", "status": "avtive",
         "IP": {"list": [{"family": "AF_INET6", "addr": "0:0:0:0:0:0:0:1"}, {"family": "AF_INET", "addr": "127.0.0.1"}],
                "count": 2}},
        {"name": "\\\\qa-host-7\\nic (gateway 10.1.2.3)", "ID": 2, "type": "IF_TYPE_ETHERNET_CSMACD", "status": "avtive",
         "IP": {"list": [{"family": "AF_INET6", "addr": "fe80:0:0:0:5054:3cff:fe4d:5e6f"},
                         {"family": "AF_INET", "addr": "192.0.2.10"}, {"family": "AF_INET", "addr": "10.1.2.3"},
                         {"family": "AF_INET6", "addr": "2001:db8:5:0:5054:3cff:fe4d:5e6f"}], "count": 4}}],
        "count": 2}},
    "devices": [{"class": "Net", "desc": "Network adapters", "guid": "{4D36E972-E325-11CE-BFC1-08002BE10318}",
                 "list": ["C:\\Users\\" + USER + "\\AppData", "NIC 52-54-3C-4D-5E-6F"]}],
}
EXPECTED_CHANGES = {
    COMPUTER: "[computer]",
    USER: "[user]",
    "Headphones (ZO\"RA\\NA's earbuds)": "Headphones ([user]'s earbuds)",
    USER + "-tool.exe": "[user]-tool.exe",
    "\\\\qa-host-7\\nic (gateway 10.1.2.3)": "\\\\[computer]\\nic (gateway 10.0.0.1)",
    "fe80:0:0:0:5054:3cff:fe4d:5e6f": "fe80:0:0:0:0:ff:fe00:1",
    "192.0.2.10": "192.0.2.1",
    "10.1.2.3": "10.0.0.1",
    "2001:db8:5:0:5054:3cff:fe4d:5e6f": "2001:db8:0:0:0:ff:fe00:1",
    "C:\\Users\\" + USER + "\\AppData": "C:\\Users\\[user]\\AppData",
    "NIC 52-54-3C-4D-5E-6F": "NIC 02-00-00-00-00-01",
}
CANNED_LINE = "vantrel-query: redacted computer name, user name, 4 addresses, 1 hardware address"


def page_parts(page_bytes):
    """The page split around its report block: (before, block, after)."""
    page = page_bytes.decode("utf-8")
    match = next(m for m in test_html_report.BLOCK.finditer(page) if m.group(2) == "vantrel-report")
    return page[:match.start(4)], match.group(4), page[match.end(4):]


class RedactGivenReport(vp.ViewerTest):
    def run_host(self, folder, *extra):
        os.mkdir(folder)
        vantrel_wine.canned_host(folder, self.text, test_html_report.canned_log(["GetMediaDeviceInfo cost : 1 ms"]))
        os.mkdir(os.path.join(folder, "saved"))
        result = vantrel_wine.wine([os.path.join(folder, "vantrel-query.exe"), "--repeat", "2", "--save-each", "saved",
                                    "--html", "page.html"] + list(extra), cwd=folder)
        saved = []
        for k in (1, 2):
            with open(os.path.join(folder, "saved", "report-%d.json" % k), encoding="utf-8", newline="") as f:
                saved.append(f.read())
        with open(os.path.join(folder, "page.html"), "rb") as f:
            page = f.read()
        return result, saved, page

    def test_only_the_replaced_strings_differ(self):
        self.text = vantrel_wine.report_text(CANNED)
        report_schema.validate_text(self.text)
        plain, plain_saved, plain_page = self.run_host(os.path.join(self.dir, "plain"))
        redacted, saved, page = self.run_host(os.path.join(self.dir, "redacted"), "--redact")
        # Without the flag nothing changes, and nothing is said.
        self.assertEqual(plain.stdout.decode("utf-8"), self.text + "\n")
        self.assertEqual(plain_saved, [self.text, self.text])
        written = "vantrel-query: viewer page written to "
        plain_said = plain.stderr.decode("utf-8").splitlines()
        self.assertEqual([line for line in plain_said if not line.startswith(written)], [])
        redacted_said = redacted.stderr.decode("utf-8").splitlines()
        self.assertEqual([line for line in redacted_said if not line.startswith(written)], [CANNED_LINE])
        out = redacted.stdout.decode("utf-8")
        self.assertEqual(changed_strings(self, self.text + "\n", out), EXPECTED_CHANGES)
        for text in saved:
            self.assertEqual(text + "\n", out)
        before, block, after = page_parts(page)
        self.assertEqual((before, after), page_parts(plain_page)[::2])
        self.assertEqual(changed_strings(self, page_parts(plain_page)[1], block), EXPECTED_CHANGES)
        report = report_schema.validate_text(out[:-1])
        rendered = vp.render_file(os.path.join(self.dir, "redacted", "page.html"))
        vp.check_shows_report(self, rendered, report)
        self.assertIn("[computer]", rendered.by_id["machine"])
        self.assertIn("2001:db8:0:0:0:ff:fe00:1", rendered.by_id["network"])
        for leak in (USER, "ZO\"RA", COMPUTER, "qa-host-7", "3cff", "52-54"):
            self.assertNotIn(leak, rendered.text)
            self.assertNotIn(leak, out)


class RedactNoReport(vp.ViewerTest):
    def test_a_result_that_is_no_report_is_refused(self):
        # The second call's result is no JSON object: nothing of it may be
        # printed, saved or put into the page, and nothing may be called redacted.
        folder = os.path.join(self.dir, "run")
        os.makedirs(os.path.join(folder, "saved"))
        text = json.dumps(CANNED, indent="\t", ensure_ascii=False)
        broken = text[:len(text) // 2]
        exe = vantrel_wine.canned_host(folder, text, later_reports=[broken])
        result = vantrel_wine.wine([exe, "--redact", "--repeat", "2", "--save-each", "saved", "--html", "page.html"],
                                   cwd=folder, check=False)
        self.assertEqual(result.returncode, 5, result.stderr.decode(errors="replace"))
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr.decode("utf-8").splitlines(),
                         ["vantrel-query: the library's result of call 2 could not be read as a report, so it was "
                          "not redacted; nothing of it is written"])
        self.assertEqual(sorted(os.listdir(os.path.join(folder, "saved"))), ["report-1.json"])
        page = os.path.join(folder, "page.html")
        if os.path.exists(page):
            with open(page, encoding="utf-8") as f:
                self.assertNotIn(USER, f.read())
        # One call alone: the same refusal, without a call's number; without
        # --redact the text is printed as it came, as before.
        alone = os.path.join(self.dir, "alone")
        os.mkdir(alone)
        exe = vantrel_wine.canned_host(alone, "[vantrel] no report for " + USER)
        result = vantrel_wine.wine([exe, "--redact"], cwd=alone, check=False)
        self.assertEqual((result.returncode, result.stdout), (5, b""))
        self.assertEqual(result.stderr.decode("utf-8").splitlines(),
                         ["vantrel-query: the library's result could not be read as a report, so it was not "
                          "redacted; nothing of it is written"])
        plain = vantrel_wine.wine([exe], cwd=alone)
        self.assertEqual(plain.stdout.decode("utf-8"), "[vantrel] no report for " + USER + "\n")


def require_namespaces(test):
    """Fails (never skips) a test that lacks what a namespace of its own needs."""
    missing = [what for what, present in (("root", os.geteuid() == 0), ("iproute2", shutil.which("ip")),
                                          ("unshare", shutil.which("unshare"))) if not present]
    if missing:
        test.fail("needs " + ", ".join(missing) + " for network and host-name namespaces of its own")


def run_named(test, workdir, exe, host_name, user, args):
    """The host in the test's network namespace under a host name and a user of
    its own; returns the CompletedProcess."""
    command = test.inside + ["unshare", "--uts", "sh", "-c", 'hostname "$0" && exec "$@"', host_name,
                             "env", "VANTREL_BUILD=" + vantrel_wine.BUILD, "VANTREL_WINEPREFIX=" + test.prefix,
                             "USER=" + user, "LOGNAME=" + user, vantrel_wine.WINE_RUN, exe] + list(args)
    return vantrel_wine.run_captured(command, cwd=workdir, timeout=300)


class NamespaceTest(vp.ChromiumTest, test_net.OwnNamespaceTest):
    def setUp(self):
        require_namespaces(self)
        try:
            super().setUp()
        except unittest.SkipTest as lacking:
            self.fail(str(lacking))

    def add_links(self, links):
        """A veth pair inside the namespace (no wire leaves it) with the given
        hardware and network addresses."""
        first, second = list(links)
        steps = [["sysctl", "-q", "-w", "net.ipv6.conf.default.accept_dad=0"], ["ip", "link", "set", "lo", "up"],
                 ["ip", "link", "add", first, "type", "veth", "peer", "name", second]]
        for link, (mac, addresses) in links.items():
            steps.append(["ip", "link", "set", link, "address", mac])
            steps += [["ip", "addr", "add", a, "dev", link, "nodad"] for a in addresses]
        steps += [["ip", "link", "set", link, "up"] for link in links]
        for step in steps:
            test_net.run(self.inside + step)


# Names of this test's own machine: Wine's user name follows USER, its
# computer name the Unix host name, here longer than the 15 characters of a
# NetBIOS name. The user name also names an adapter and the host name the
# running program; the other adapter has the name Linux gives a USB network
# adapter, its hardware address in twelve hex digits.
TEST_USER = "zorana"
TEST_HOST = "verylonghostname1"
LINKS = {
    "enx52543c4d5e6f": ("52:54:3c:4d:5e:6f", ["192.0.2.10/24", "10.20.30.40/8", "169.254.7.8/16", "100.64.1.2/10",
                                              "2001:db8:5::1/64", "2001:db8:6::5054:3cff:fe4d:5e6f/64",
                                              "fd00:1234::7/64"]),
    "zorana-peer": ("52:54:9a:8b:7c:6d", ["198.51.100.20/24", "172.16.5.6/12"]),
}


class RedactRealReport(NamespaceTest):
    """The real DLL in a network namespace of its own, under a host name of its own."""

    def test_no_name_and_no_address_left(self):
        self.add_links(LINKS)
        workdir = os.path.join(self.dir, "run")
        os.makedirs(os.path.join(workdir, "saved"))
        exe = vantrel_wine.host_copy(TEST_HOST + "-query.exe", workdir)
        result = run_named(self, workdir, exe, TEST_HOST, TEST_USER, ["--redact", "--save-each", "saved", "--html",
                                                                    "page.html"])
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        out = result.stdout.decode("utf-8")
        report = report_schema.validate_text(out[:-1])
        self.assertIn(b"vantrel-query: redacted computer name, user name, ", result.stderr)
        self.assertNotIn(b"not learned", result.stderr)
        self.assertEqual(report["system"]["name"], {"computerName": "[computer]", "userName": "[user]"})
        self.assertIn("[computer]-query.exe", [p["name"] for p in report["process"]["process"]["info"]])
        with open(os.path.join(workdir, "saved", "report-1.json"), encoding="utf-8") as f:
            saved = f.read()
        with open(os.path.join(workdir, "page.html"), encoding="utf-8") as f:
            page = f.read()
        self.assertEqual(saved + "\n", out)

        links = test_net.linux_links(self.inside)
        linux = test_net.linux_addresses(self.inside)
        adapters = report["net"]["networkCard"]["list"]
        # The hardware address in the name has the number its identifiers have.
        enx = adapters[list(links).index("enx52543c4d5e6f")]
        number = re.fullmatch(r"enx0200000000([0-9a-f]{2})", enx["name"])
        self.assertTrue(number, enx["name"])
        shown = {"enx52543c4d5e6f": enx["name"], "zorana-peer": "[user]-peer"}
        self.assertEqual(sorted(links), sorted(["lo"] + list(LINKS)))
        self.assertEqual([a["name"] for a in adapters], [shown.get(name, name) for name in links])
        for placeholder in ("2001:db8:0:0:0:ff:fe00:", "fe80:0:0:0:0:ff:fe00:"):
            self.assertIn(placeholder + "%x" % int(number.group(1), 16), [a["addr"] for a in enx["IP"]["list"]])
        originals = []
        for adapter, name in zip(adapters, links):
            reported = [(a["family"], a["addr"]) for a in adapter["IP"]["list"]]
            expected = linux.get(name, [])
            for family in ("AF_INET", "AF_INET6"):
                pairs = list(zip(test_net.by_family(expected, family), test_net.by_family(reported, family)))
                self.assertEqual(len(pairs), len(test_net.by_family(expected, family)))
                for original, placeholder in pairs:
                    with self.subTest(adapter=name, address=original):
                        check_placeholder(self, original, placeholder)
                        originals.append(original)
        self.assertGreaterEqual(len([a for a in originals if range_of(a) not in ("loopback",)]), 11)
        rendered = vp.render_file(os.path.join(workdir, "page.html"))
        vp.check_shows_report(self, rendered, report)
        for where, text in (("output", out), ("page", page), ("page as shown", rendered.text)):
            lowered = text.lower()
            for name in (TEST_USER, TEST_HOST, TEST_HOST[:15]):
                self.assertNotIn(name, lowered, where)
            for original in originals:
                if range_of(original) == "loopback":
                    continue
                for form in (original, str(ipaddress.ip_address(original))):
                    self.assertIsNone(re.search(r"(?<![0-9a-f:.])%s(?![0-9a-f:.])" % re.escape(form), lowered),
                                      "%s in the %s" % (form, where))
            # Neither a hardware address in any spelling nor a group of an identifier formed from one.
            for mac, _ in LINKS.values():
                octets = mac.replace(":", "")
                for form in (mac, mac.replace(":", "-"), octets, ".".join(octets[k:k + 4] for k in (0, 4, 8))):
                    self.assertNotIn(form, lowered, where)
            for original in originals:
                if hardware_address(original):
                    for group in test_net.address_text("AF_INET6", original).split(":")[4:]:
                        self.assertIsNone(re.search(r"(?<![0-9a-f])%s(?![0-9a-f])" % group, lowered),
                                          "%s of %s in the %s" % (group, original, where))

    def test_a_short_user_name_and_a_dns_domain(self):
        # A user named Win beside Wine's own texts (C:\\windows, "Wine Adapter",
        # winedevice.exe), which stay; a host in a DNS domain, whose labels go
        # wherever they stand: in an adapter's name and the running program's.
        self.add_links({"nas.lpz.example": ("52:54:3c:4d:5e:72", ["10.9.8.7/8"]), "lpz-peer": ("52:54:3c:4d:5e:73", [])})
        workdir = os.path.join(self.dir, "run")
        os.makedirs(workdir)
        exe = vantrel_wine.host_copy("printsrv.lpz.example.exe", workdir)
        result = run_named(self, workdir, exe, "maria-pc.lpz.example", "Win", ["--redact"])
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        out = result.stdout.decode("utf-8")
        report = report_schema.validate_text(out[:-1])
        self.assertEqual(report["system"]["name"], {"computerName": "[computer]", "userName": "[user]"})
        self.assertEqual(report["system"]["dir"], {"sysDir": "C:\\windows\\system32", "winDir": "C:\\windows"})
        self.assertIn("Wine Adapter", [d["name"] for d in report["media"]["displayCard"]["info"]])
        processes = [p["name"] for p in report["process"]["process"]["info"]]
        self.assertIn("winedevice.exe", processes)
        self.assertIn("printsrv.[domain].exe", processes)
        self.assertIn("nas.[domain]", [a["name"] for a in report["net"]["networkCard"]["list"]])
        self.assertIn("lpz-peer", [a["name"] for a in report["net"]["networkCard"]["list"]])
        self.assertNotIn("lpz.example", out.lower())
        self.assertNotIn("[user]", out.replace('"userName":\t"[user]"', ""))
        self.assertIn(b"vantrel-query: redacted computer name, user name, DNS domain, ", result.stderr)
        self.assertNotIn(b"not learned", result.stderr)

    def test_a_short_name_and_a_stock_word_as_names(self):
        # A user named Jo, whose adapter is "jo's-tab", on a computer named
        # media running "Media Control.exe": the possessive goes, the stock
        # word stays where it is no whole text.
        self.add_links({"jo's-tab": ("52:54:3c:4d:5e:74", []), "media": ("52:54:3c:4d:5e:75", [])})
        workdir = os.path.join(self.dir, "run")
        os.makedirs(workdir)
        exe = vantrel_wine.host_copy("Media Control.exe", workdir)
        result = run_named(self, workdir, exe, "media", "Jo", ["--redact"])
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        report = report_schema.validate_text(result.stdout.decode("utf-8")[:-1])
        self.assertEqual(report["system"]["name"], {"computerName": "[computer]", "userName": "[user]"})
        self.assertIn("Media Control.exe", [p["name"] for p in report["process"]["process"]["info"]])
        adapters = [a["name"] for a in report["net"]["networkCard"]["list"]]
        self.assertIn("[user]'s-tab", adapters)
        self.assertIn("[computer]", adapters)

    def test_names_of_the_reports_vocabulary(self):
        # A user and a computer named by words of the report's own: only the
        # machine's texts change, the adapters' types and every other member
        # of the report's vocabulary stay (the schema holds them).
        self.add_links({"eth-a": ("52:54:3c:4d:5e:70", ["10.1.2.3/8"]), "eth-b": ("52:54:3c:4d:5e:71", [])})
        workdir = os.path.join(self.dir, "run")
        os.makedirs(workdir)
        exe = vantrel_wine.host_copy("query.exe", workdir)
        result = run_named(self, workdir, exe, "Ethernet", "Software", ["--redact"])
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        report = report_schema.validate_text(result.stdout.decode("utf-8")[:-1])
        types = [a["type"] for a in report["net"]["networkCard"]["list"]]
        self.assertIn("IF_TYPE_SOFTWARE_LOOPBACK", types)
        self.assertIn("IF_TYPE_ETHERNET_CSMACD", types)
        self.assertEqual(report["system"]["name"], {"computerName": "[computer]", "userName": "[user]"})


# Crafted reports printed as the library prints them, through the stand-in
# DLL in a namespace whose Windows knows a user "Νικος" (whose name the
# reports carry damaged, as code page 1252 turns it), a host name of 17
# characters and an adapter whose hardware address no address of the
# reports carries. Two calls, two different reports: one without its
# "system" section, one with names damaged.
GREEK_USER = "\u039d\u03b9\u03ba\u03bf\u03c2"


def crafted_reports():
    first = json.loads(json.dumps(CANNED))
    del first["system"]
    first["process"]["process"]["info"][0]["name"] = TEST_HOST + "-query.exe"
    first["media"]["audio"]["playout"]["list"][0]["name"] = "\u039d\u0399\u039a\u039f\u03a3 headset"
    first["net"]["networkCard"]["list"][1]["name"] = "enx52543c4d5e6f"
    first["net"]["networkCard"]["list"][1]["IP"] = {"list": [{"family": "AF_INET", "addr": "10.0.0.5"},
                                                             {"family": "AF_INET", "addr": "10.0.0.7"}], "count": 2}
    first["devices"][0]["list"] = ["C:\\Users\\\u039d\u0399\u039a\u039f\u03a3\\x", "Cisco 5254.3c4d.5e6f",
                                   "gateway 10.0.0.1, HP LaserJet (192.168.1.77), WSD 198.18.0.9",
                                   "\\\\VERYLONGHOSTNAME1\\share"]
    second = json.loads(json.dumps(first))
    second["system"] = {"os": {"osVersion": "Windows 7 Service Pack 1", "osBit": 32},
                        "name": {"computerName": TEST_HOST[:15].upper(), "userName": "?????"},
                        "dir": {"sysDir": "C:\\windows\\system32", "winDir": "C:\\windows"}}
    second["net"]["networkCard"]["list"][1]["IP"] = {"list": [{"family": "AF_INET", "addr": "10.0.0.7"}], "count": 1}
    second["devices"][0]["list"] = ["?????? headset", "gateway 10.0.0.1"]
    # The library puts "system" after "coreDevice".
    ordered = {key: second[key] for key in ("media", "process", "coreDevice", "system", "net", "devices")}
    return [vantrel_wine.report_text(r) for r in (first, ordered)]


def fixed_members(report):
    """The report's vocabulary: every member no redaction may change."""
    out = []
    for adapter in report.get("net", {}).get("networkCard", {}).get("list", []):
        out += [adapter["type"], adapter["status"]] + [a["family"] for a in adapter["IP"]["list"]]
    for device in report.get("devices", []):
        out += [device["class"], device["guid"]]
    for entry in report["process"]["process"]["info"]:
        out += [entry.get("mem"), entry.get("vmem")]
    out += [f for d in report["media"]["audio"]["playout"]["list"] for f in d.get("dwFormats", [])]
    out += list(report["media"]["displayCard"]["mem"].values()) + list(report["coreDevice"]["mem"].values())
    return out


class RedactCraftedReports(NamespaceTest):
    def test_one_run_of_two_reports(self):
        self.add_links({"enx52543c4d5e6f": ("52:54:3c:4d:5e:6f", []), "peer0": ("52:54:3c:4d:5e:7f", [])})
        texts = crafted_reports()
        for text in texts:
            report_schema.validate_text(text)
        workdir = os.path.join(self.dir, "run")
        os.makedirs(os.path.join(workdir, "saved"))
        exe = vantrel_wine.canned_host(workdir, texts[0], later_reports=texts[1:])
        result = run_named(self, workdir, exe, TEST_HOST, GREEK_USER, ["--redact", "--repeat", "2", "--save-each",
                                                                      "saved"])
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        saved = []
        for k in (1, 2):
            with open(os.path.join(workdir, "saved", "report-%d.json" % k), encoding="utf-8", newline="") as f:
                saved.append(f.read())
        self.assertEqual(saved[1] + "\n", result.stdout.decode("utf-8"))
        changes = [changed_strings(self, plain, redacted) for plain, redacted in zip(texts, saved)]
        reports = [report_schema.validate_text(text) for text in saved]
        for plain, redacted in zip(texts, reports):
            self.assertEqual(fixed_members(json.loads(plain)), fixed_members(redacted))
        first, second = changes
        # Names the first report lacks, learned from Windows; the NetBIOS name
        # in the second report; the hardware address only Windows' adapter list has.
        self.assertEqual(first[TEST_HOST + "-query.exe"], "[computer]-query.exe")
        self.assertEqual(first["\u039d\u0399\u039a\u039f\u03a3 headset"], "[user] headset")
        self.assertEqual(first["C:\\Users\\\u039d\u0399\u039a\u039f\u03a3\\x"], "C:\\Users\\[user]\\x")
        self.assertEqual(first["\\\\VERYLONGHOSTNAME1\\share"], "\\\\[computer]\\share")
        self.assertEqual(first["enx52543c4d5e6f"], "enx020000000001")
        self.assertEqual(first["Cisco 5254.3c4d.5e6f"], "Cisco 0200.0000.0001")
        self.assertEqual(second[TEST_HOST[:15].upper()], "[computer]")
        self.assertEqual(second["?????"], "[user]")
        self.assertNotIn("?????? headset", second)
        # One set of placeholders: 10.0.0.7 and the gateway are the same in
        # both reports, and no placeholder is an address either report has.
        printer = "gateway 10.0.0.1, HP LaserJet (192.168.1.77), WSD 198.18.0.9"
        self.assertEqual(first["10.0.0.7"], second["10.0.0.7"])
        gateway = second["gateway 10.0.0.1"].split()[1]
        self.assertEqual(first[printer].split(",")[0], "gateway " + gateway)
        placeholders = [first["10.0.0.5"], first["10.0.0.7"], gateway] + re.findall(r"[0-9.]{7,}", first[printer])
        self.assertEqual(len(set(placeholders)), 5, placeholders)
        self.assertFalse(set(placeholders) & {"10.0.0.5", "10.0.0.7", "10.0.0.1", "192.168.1.77", "198.18.0.9"})
        said = result.stderr.decode("utf-8").splitlines()
        self.assertEqual(said, ["vantrel-query: redacted computer name, user name, 5 addresses, 1 hardware address; "
                                "not learned: the report's user name (it arrived damaged)"])


class RedactDoubleByteUser(vantrel_wine.TempDirTest):
    def test_user_name_of_code_page_932(self):
        # Under code page 932 the library reads the user name as double-byte
        # text (0x5C among its trail bytes) and the host holds it as UTF-8.
        # Wine's GetUserNameA keeps as many bytes as the name has UTF-16
        # units: five letters more make room for the five characters.
        name = "\u8868\u793a\u30bd\u30d5\u30c8"
        exe = vantrel_wine.host_copy(name + "-query.exe", self.dir)
        env = {"USER": name + "abcde", "LOGNAME": name + "abcde", "LC_ALL": "ja_JP.UTF-8", "LOCPATH": vantrel_wine.LOCALES}
        _, plain, _ = vantrel_wine.run_query(exe=exe, cwd=self.dir, env=env)
        self.assertEqual(plain["system"]["name"]["userName"], name)
        text, report, result = vantrel_wine.run_query(["--redact"], exe=exe, cwd=self.dir, env=env)
        self.assertEqual(report["system"]["name"]["userName"], "[user]")
        self.assertIn("[user]-query.exe", [p["name"] for p in report["process"]["process"]["info"]])
        self.assertNotIn(name, text)
        self.assertIn(b"vantrel-query: redacted computer name, user name, ", result.stderr)

if __name__ == "__main__":
    unittest.main()
