"""The "net" section on the real platform: Wine's adapters against Linux's own view."""
import ipaddress
import os
import shutil
import subprocess
import tempfile
import unittest
import uuid

import vantrel_wine


def run(args, timeout=60, check=True):
    return subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout, check=check, text=True)


def address_text(family, addr):
    """The report's form: IPv6 as eight lower-case groups without leading zeros, never shortened."""
    if family == "AF_INET6":
        return ":".join("%x" % int(group, 16) for group in ipaddress.IPv6Address(addr).exploded.split(":"))
    return str(ipaddress.IPv4Address(addr))


def linux_links(prefix=()):
    """Interfaces in index order: name -> (link kind, flags)."""
    links = {}
    for line in run(list(prefix) + ["ip", "-o", "link"]).stdout.splitlines():
        _, name, rest = line.split(": ", 2)
        flags = rest[rest.index("<") + 1:rest.index(">")].split(",")
        kind = rest.split("link/", 1)[1].split()[0] if "link/" in rest else ""
        links[name.split("@")[0]] = (kind, flags)
    return links


def linux_addresses(prefix=()):
    """name -> [(family, text)] in the order `ip -o addr` lists them."""
    addresses = {}
    for line in run(list(prefix) + ["ip", "-o", "addr"]).stdout.splitlines():
        fields = line.split()
        family = {"inet": "AF_INET", "inet6": "AF_INET6"}.get(fields[2])
        if family:
            addr = fields[3].split("/")[0]
            addresses.setdefault(fields[1], []).append((family, address_text(family, addr)))
    return addresses


def by_family(pairs, family):
    return [addr for fam, addr in pairs if fam == family]


class NetOfThisMachine(unittest.TestCase):
    def test_every_adapter_matches_linux(self):
        _, report, _ = vantrel_wine.run_query()
        self.assertIn("net", report)
        self.assertEqual(list(report["net"]), ["networkCard"])
        card = report["net"]["networkCard"]
        adapters = card["list"]
        links = linux_links()
        addresses = linux_addresses()
        self.assertEqual(card["count"], len(adapters))
        self.assertEqual([a["name"] for a in adapters], list(links))
        self.assertEqual([a["ID"] for a in adapters], list(range(1, len(adapters) + 1)))
        for adapter in adapters:
            with self.subTest(adapter=adapter["name"]):
                kind, flags = links[adapter["name"]]
                self.assertEqual(list(adapter), ["name", "ID", "type", "status", "IP"])
                if kind == "loopback":
                    self.assertEqual(adapter["type"], "IF_TYPE_SOFTWARE_LOOPBACK")
                elif kind == "ether":
                    self.assertEqual(adapter["type"], "IF_TYPE_ETHERNET_CSMACD")
                up = "UP" in flags and "LOWER_UP" in flags
                self.assertEqual(adapter["status"], "avtive" if up else "unactive")
                ip = adapter["IP"]
                self.assertEqual(ip["count"], len(ip["list"]))
                reported = [(a["family"], a["addr"]) for a in ip["list"]]
                expected = addresses.get(adapter["name"], [])
                # Wine lists the IPv6 addresses before the IPv4 ones; within a
                # family the order is the kernel's, as `ip` shows it.
                self.assertEqual(sorted(reported), sorted(expected))
                for family in ("AF_INET", "AF_INET6"):
                    self.assertEqual(by_family(reported, family), by_family(expected, family))


# The whole section for a namespace holding lo and one interface without a wire.
EXPECTED_NET = (
    '\t"net":\t{\n'
    '\t\t"networkCard":\t{\n'
    '\t\t\t"list":\t[{\n'
    '\t\t\t\t\t"name":\t"lo",\n'
    '\t\t\t\t\t"ID":\t1,\n'
    '\t\t\t\t\t"type":\t"IF_TYPE_SOFTWARE_LOOPBACK",\n'
    '\t\t\t\t\t"status":\t"avtive",\n'
    '\t\t\t\t\t"IP":\t{\n'
    '\t\t\t\t\t\t"list":\t[{\n'
    '\t\t\t\t\t\t\t\t"family":\t"AF_INET6",\n'
    '\t\t\t\t\t\t\t\t"addr":\t"0:0:0:0:0:0:0:1"\n'
    '\t\t\t\t\t\t\t}, {\n'
    '\t\t\t\t\t\t\t\t"family":\t"AF_INET",\n'
    '\t\t\t\t\t\t\t\t"addr":\t"127.0.0.1"\n'
    '\t\t\t\t\t\t\t}],\n'
    '\t\t\t\t\t\t"count":\t2\n'
    '\t\t\t\t\t}\n'
    '\t\t\t\t}, {\n'
    '\t\t\t\t\t"name":\t"vantrel0",\n'
    '\t\t\t\t\t"ID":\t2,\n'
    '\t\t\t\t\t"type":\t"IF_TYPE_ETHERNET_CSMACD",\n'
    '\t\t\t\t\t"status":\t"avtive",\n'
    '\t\t\t\t\t"IP":\t{\n'
    '\t\t\t\t\t\t"list":\t[{\n'
    '\t\t\t\t\t\t\t\t"family":\t"AF_INET6",\n'
    '\t\t\t\t\t\t\t\t"addr":\t"fe80:0:0:0:0:0:0:1"\n'
    '\t\t\t\t\t\t\t}, {\n'
    '\t\t\t\t\t\t\t\t"family":\t"AF_INET",\n'
    '\t\t\t\t\t\t\t\t"addr":\t"192.168.1.10"\n'
    '\t\t\t\t\t\t\t}],\n'
    '\t\t\t\t\t\t"count":\t2\n'
    '\t\t\t\t\t}\n'
    '\t\t\t\t}],\n'
    '\t\t\t"count":\t2\n'
    '\t\t}\n'
    '\t}')


def net_section_text(report_text):
    start = report_text.index('\t"net":\t{')
    return report_text[start:report_text.index("\n\t}", start) + 3]


class OwnNamespace:
    """A network namespace of the test's own, with a Wine prefix in `folder`
    and a server of its own: Wine reads adapters in its nsiproxy driver inside
    winedevice.exe, which belongs to the wineserver."""

    def __init__(self, folder):
        self.name = "vantrel-net-" + uuid.uuid4().hex[:8]
        self.prefix = os.path.join(folder, "wineprefix")
        self.inside = ["ip", "netns", "exec", self.name]
        # `ip netns exec` mounts the files of /etc/netns/NAME over /etc.
        self.etc = os.path.join("/etc/netns", self.name)
        self.created = False

    def create(self):
        """None once the namespace is made, else what this machine lacked."""
        if os.geteuid() != 0:
            return "root (network namespaces and Wine prefixes inside them need it)"
        if shutil.which("ip") is None:
            return "ip (Debian's iproute2: scripts/setup.sh installs it)"
        result = run(["ip", "netns", "add", self.name], check=False)
        self.created = result.returncode == 0
        if not self.created:
            return "network namespaces: ip netns add said " + result.stderr.strip()
        # A resolver on loopback, where nothing answers: a name look-up fails
        # at once instead of waiting for the machine's nameserver, which no
        # link of the namespace reaches.
        os.makedirs(self.etc, exist_ok=True)
        with open(os.path.join(self.etc, "resolv.conf"), "w") as f:
            f.write("nameserver 127.0.0.1\n")
        # A copy of the tree's ready prefix of its kind (wineboot -i takes 11-18 s).
        vantrel_wine.copy_fresh_prefix(self.prefix)
        return None

    def add_link(self, name):
        """An interface without a wire, so that nothing leaves the namespace: a
        dummy one where the kernel has the type, else ifb. False when neither
        can be made."""
        for kind in ("dummy", "ifb"):
            if run(self.inside + ["ip", "link", "add", name, "type", kind], check=False).returncode == 0:
                return True
        return False

    def run(self, step):
        return run(self.inside + step)

    def wine(self, args, cwd, env=None, timeout=300):
        """Runs a Windows program under Wine in the namespace's own prefix (its
        wineserver staying in the namespace)."""
        settings = ["%s=%s" % item for item in (env or {}).items()]
        return vantrel_wine.run_captured(self.inside + ["env", "VANTREL_BUILD=" + vantrel_wine.BUILD,
                                                        "VANTREL_WINEPREFIX=" + self.prefix] + settings
                                         + [vantrel_wine.WINE_RUN] + list(args), cwd=cwd, timeout=timeout)

    def close(self):
        if not self.created:
            return
        env = dict(os.environ, WINEPREFIX=self.prefix)
        subprocess.run(self.inside + ["wineserver", "-k"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=False)
        # Whatever Wine left behind in the namespace was started by this test.
        for pid in run(["ip", "netns", "pids", self.name], check=False).stdout.split():
            try:
                os.kill(int(pid), 9)
            except (ProcessLookupError, ValueError):
                pass
        run(["ip", "netns", "del", self.name], check=False)
        shutil.rmtree(self.etc, ignore_errors=True)


class OwnNamespaceTest(unittest.TestCase):
    """A test in a network namespace of its own (self.ns; self.inside runs a
    command there, self.prefix is its Wine prefix) with a folder (self.dir);
    both are removed afterwards, also when the setup stops half-way."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vantrel-net-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.ns = OwnNamespace(self.dir)
        self.addCleanup(self.ns.close)
        lacked = self.ns.create()
        if lacked:
            self.fail("cannot run without " + lacked)
        self.inside = self.ns.inside
        self.prefix = self.ns.prefix


class NetInOwnNamespace(OwnNamespaceTest):
    def setUp(self):
        super().setUp()
        if not self.ns.add_link("vantrel0"):
            self.fail("cannot run without an interface of its own: neither dummy nor ifb ones can be created")
        for step in (["ip", "link", "set", "lo", "up"],
                     # Only the addresses given below: no automatic link-local one.
                     ["ip", "link", "set", "vantrel0", "addrgenmode", "none"],
                     ["ip", "addr", "add", "192.168.1.10/24", "dev", "vantrel0"],
                     ["ip", "addr", "add", "fe80::1/64", "dev", "vantrel0", "nodad"],
                     ["ip", "link", "set", "vantrel0", "up"]):
            self.ns.run(step)

    def test_whole_section_of_lo_and_one_interface(self):
        self.assertEqual(linux_addresses(self.ns.inside),
                         {"lo": [("AF_INET", "127.0.0.1"), ("AF_INET6", "0:0:0:0:0:0:0:1")],
                          "vantrel0": [("AF_INET", "192.168.1.10"), ("AF_INET6", "fe80:0:0:0:0:0:0:1")]})
        workdir = os.path.join(self.dir, "run")
        os.mkdir(workdir)
        result = self.ns.wine([os.path.join(vantrel_wine.DIST, "vantrel-query.exe")], cwd=workdir)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        self.assertEqual(net_section_text(result.stdout.decode("utf-8")), EXPECTED_NET)

if __name__ == "__main__":
    unittest.main()
