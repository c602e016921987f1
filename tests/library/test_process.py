"""The process section on the real path: Vantrel.dll under Wine, called by
tests/process/process_probe_host.exe, which measures itself without the DLL.

Wine's GetProcessTimes answers with the caller's own times for every process,
so the CPU checks are on the calling process only; its usage is compared
with what the host measured of itself over the whole call."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import vantrel_wine

HOST = os.path.join(vantrel_wine.TEST_BIN, "process_probe_host.exe")
HOST_NAME = "process_probe_host.exe"
UNITS = {"B": 1, "KB": 1024, "MB": 1024 ** 2, "GB": 1024 ** 3}


def run_host(*args):
    """Runs the host once in a fresh folder; returns (host facts, "process" section, log text)."""
    workdir = tempfile.mkdtemp(prefix="vantrel-process-")
    try:
        shutil.copy(os.path.join(vantrel_wine.DIST, "Vantrel.dll"), workdir)
        result = vantrel_wine.wine([HOST, "Vantrel.dll"] + list(args), cwd=workdir, timeout=120)
        first, _, rest = result.stdout.decode("utf-8").partition("\n")
        facts = json.loads(first)
        report = json.loads(rest)
        with open(os.path.join(workdir, vantrel_wine.LOG_NAME), encoding="latin-1") as log:
            return facts, report.get("process"), log.read()
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def byte_count(text):
    number, unit = text.split(" ")
    return float(number) * UNITS[unit]


def own_entry(section):
    entries = [e for e in section["process"]["info"] if e["name"] == HOST_NAME]
    assert len(entries) == 1, section
    return entries[0]


def linux_memory_load():
    """Linux's own view of the memory load, in percent."""
    with open("/proc/meminfo") as meminfo:
        kb = {line.split(":")[0]: int(line.split()[1]) for line in meminfo}
    return 100.0 * (kb["MemTotal"] - kb["MemAvailable"]) / kb["MemTotal"]


def wmic_processes():
    """(pid, name) of every process, in the order wmic lists them."""
    result = vantrel_wine.wine(["wmic", "process", "get", "name,processid"], timeout=60)
    rows = []
    for line in result.stdout.decode("utf-16-le").lstrip("\ufeff").splitlines()[1:]:
        match = re.match(r"^(\S.*?)\s+(\d+)\s*$", line)
        if match:
            rows.append((int(match.group(2)), match.group(1)))
    return rows


class ProcessSection(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(HOST):
            raise AssertionError("build the process_probe_host target first: %s is missing" % HOST)
        cls.wmic = wmic_processes()
        # Linux's memory load read right before and right after the call.
        before = linux_memory_load()
        cls.facts, cls.section, cls.log = run_host()
        cls.linux_loads = (before, linux_memory_load())

    def test_lists_the_snapshot_in_order_like_a_second_enumeration(self):
        names = [e["name"] for e in self.section["process"]["info"]]
        walk = self.facts["walk"]
        self.assertEqual(self.section["process"]["count"], len(names))
        # The host's own walk right after the call: same processes, same order.
        # Other tests' processes may start or end in between; those seen by
        # both stand in the same order.
        walked = [name for pid, name in walk if pid not in (0, 4)]
        self.assertEqual([n for n in names if n in walked], [n for n in walked if n in names])
        self.assertGreaterEqual(len([n for n in names if n in walked]), 5, (names, walked))
        self.assertIn(HOST_NAME, names)
        # wmic ran just before: the processes both saw carry the same names, in the same order.
        wmic = dict(self.wmic)
        common = [(pid, name) for pid, name in walk if pid in wmic]
        self.assertGreaterEqual(len(common), 5, (walk, self.wmic))
        for pid, name in common:
            self.assertEqual(wmic[pid], name)
        self.assertEqual([pid for pid, _ in common], [pid for pid, _ in self.wmic if pid in dict(walk)])

    def test_totals_are_percentages_and_memory_load_matches_linux(self):
        self.assertGreaterEqual(self.section["totalCpuUsage"], 0)
        self.assertLessEqual(self.section["totalCpuUsage"], 100)
        load = self.section["phyMemUsage"]
        self.assertGreaterEqual(load, 0)
        self.assertLessEqual(load, 100)
        # Within 15 points of what Linux said around the call.
        low, high = min(self.linux_loads), max(self.linux_loads)
        self.assertLess(low - 15, load, (load, self.linux_loads))
        self.assertLess(load, high + 15, (load, self.linux_loads))

    def test_call_lasts_at_least_the_one_second_pause(self):
        self.assertGreaterEqual(self.facts["callMs"], 995)
        cost = int(re.search(r"^GetProcessInfo cost : (\d+) ms$", self.log, re.M).group(1))
        self.assertGreaterEqual(cost, 995)

    def test_every_process_has_its_memory_and_the_host_sees_its_allocation(self):
        # A process that ended before its counters were read is reported with
        # "0 B"; every process still there after the call has a working set.
        alive = {name for _, name in self.facts["walk"]}
        for entry in self.section["process"]["info"]:
            if entry["name"] in alive:
                self.assertGreater(byte_count(entry["mem"]), 0, entry)
        _, touched, _ = run_host("--touch-mb", "256")
        grown = byte_count(own_entry(touched)["mem"]) - byte_count(own_entry(self.section)["mem"])
        self.assertGreater(grown, 200 * 1024 ** 2)
        self.assertGreater(byte_count(own_entry(touched)["vmem"]), 256 * 1024 ** 2)

    def test_token_is_left_as_the_host_had_it(self):
        # Wine's token holds SeDebugPrivilege, disabled; every process opens
        # without it, so the call has no reason to touch it at all, and a
        # host that enabled it itself keeps it enabled.
        SE_PRIVILEGE_ENABLED = 2
        self.assertGreaterEqual(self.facts["debugBefore"], 0, "the host's token holds no SeDebugPrivilege: %r" % self.facts)
        self.assertEqual(self.facts["debugBefore"] & SE_PRIVILEGE_ENABLED, 0, self.facts)
        self.assertEqual(self.facts["debugAfter"], self.facts["debugBefore"])
        enabled, _, _ = run_host("--enable-debug")
        self.assertTrue(enabled["debugBefore"] & SE_PRIVILEGE_ENABLED, enabled)
        self.assertEqual(enabled["debugAfter"], enabled["debugBefore"])

    def test_own_cpu_usage_follows_one_busy_thread(self):
        share = 100.0 / self.facts["processors"]
        tolerance = max(2.0, share / 3)
        idle = own_entry(self.section)["cpu_usage"]
        self.assertLessEqual(idle, tolerance)
        facts, busy_section, _ = run_host("--busy")
        busy = own_entry(busy_section)["cpu_usage"]
        self.assertLessEqual(busy, share + tolerance)
        if facts["ownUsage"] >= share / 2:  # the thread got its processor
            # What the host measured of itself over the whole call, by its own
            # arithmetic: the DLL's one-second window follows it only then.
            self.assertLess(abs(busy - facts["ownUsage"]), tolerance, (busy, facts["ownUsage"]))
            self.assertGreaterEqual(busy, share / 2 - 1)


if __name__ == "__main__":
    unittest.main()
