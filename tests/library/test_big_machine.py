"""A machine too big for its report on the real path: 250 idle Wine
processes and a Vantrel.dll built to fit its report to 20,000 UTF-16 units
(tests/small_bound/Vantrel.dll; the shipped one fits to the result buffer's
153,600). Every section stays, the process list keeps its heaviest processes
in snapshot order with "count" their number, and the log says how many went.

Wine's GetProcessTimes answers with the caller's own times for every process,
so every process has the same CPU usage and the working set decides: the idle
processes, the lightest on the machine, are those left out, and a second
report of the shipped DLL taken right after gives the working sets of them all."""
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import report_log
import vantrel_wine

SMALL_BOUND_DLL = os.path.join(vantrel_wine.TEST_BIN, "small_bound", "Vantrel.dll")
IDLE_CHILD = os.path.join(vantrel_wine.TEST_BIN, "idle_child.exe")
BOUND_UNITS = 20000
EXTRA = 250
BATCH = 25
# The time limit of one batch's start: seconds on an idle machine, far longer on a loaded one.
BATCH_SECONDS = 120
SECTIONS = ["media", "process", "coreDevice", "system", "net", "devices"]
UNITS = {"B": 1, "KB": 1024, "MB": 1024 ** 2, "GB": 1024 ** 3}


def byte_count(text):
    number, unit = text.split(" ")
    return float(number) * UNITS[unit]


def idle_processes_running(mark):
    """How many Linux processes run idle_child.exe with `mark` on its command
    line: Wine names a process after its Windows program and gives it that
    program's command line once it runs it (in a 64-bit prefix a process of
    its own, started by the one the test started)."""
    name = os.path.basename(IDLE_CHILD)
    count = 0
    for pid in os.listdir("/proc"):
        try:
            with open("/proc/%s/comm" % pid) as f:
                if f.read().strip() != name:
                    continue
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if mark.encode() in f.read():
                    count += 1
        except (FileNotFoundError, ProcessLookupError, NotADirectoryError, PermissionError):
            pass
    return count


def wait_until_running(children, mark, seconds):
    """Waits, for at most `seconds`, until every child runs idle_child.exe."""
    deadline = time.monotonic() + seconds
    while True:
        running = idle_processes_running(mark)
        if running >= len(children):
            return
        for child in children:
            if child.poll() is not None:
                raise AssertionError("an idle process exited %d before it ran" % child.returncode)
        if time.monotonic() > deadline:
            raise AssertionError("%d of %d idle processes running after %d s" % (running, len(children), seconds))
        time.sleep(0.1)


def query(workdir, dll, *args):
    """One call of vantrel-query.exe with `dll` beside it: (text, report, log block lines)."""
    shutil.copy(dll, os.path.join(workdir, "Vantrel.dll"))
    log_path = os.path.join(workdir, vantrel_wine.LOG_NAME)
    if os.path.exists(log_path):
        os.remove(log_path)
    result = vantrel_wine.wine([os.path.join(workdir, "vantrel-query.exe")] + list(args), cwd=workdir, timeout=300)
    text = result.stdout.decode("utf-8")
    with open(log_path, "rb") as f:
        blocks = report_log.split_blocks(f.read())
    return text, json.loads(text), blocks[-1]


class BigMachine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for path in (SMALL_BOUND_DLL, IDLE_CHILD, os.path.join(vantrel_wine.DIST, "vantrel-query.exe")):
            if not os.path.exists(path):
                raise AssertionError("build the tests first: %s is missing" % path)
        cls.workdir = tempfile.mkdtemp(prefix="vantrel-big-")
        shutil.copy(os.path.join(vantrel_wine.DIST, "vantrel-query.exe"), cls.workdir)
        cls.children = []
        try:
            _, before, _ = query(cls.workdir, os.path.join(vantrel_wine.DIST, "Vantrel.dll"))
            baseline = before["process"]["process"]["count"]
            # In batches, each started once the one before runs: a wineserver
            # asked to start hundreds of processes at once can keep a call
            # waiting for minutes.
            # A mark of this run on the children's command lines (idle_child.exe reads only the first argument).
            mark = "vantrel-big-%d-children" % os.getpid()
            for i in range(EXTRA):
                cls.children.append(subprocess.Popen([vantrel_wine.WINE_RUN, IDLE_CHILD, "600", mark], stdin=subprocess.DEVNULL,
                                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                                     env=dict(os.environ, VANTREL_BUILD=vantrel_wine.BUILD)))
                if i % BATCH == BATCH - 1 or i == EXTRA - 1:
                    wait_until_running(cls.children, mark, BATCH_SECONDS)
            # Every child listed, within a bound of its own.
            deadline = time.monotonic() + 240
            while True:
                _, full, _ = query(cls.workdir, os.path.join(vantrel_wine.DIST, "Vantrel.dll"))
                listed = full["process"]["process"]["count"]
                if listed >= baseline + EXTRA:
                    break
                if time.monotonic() > deadline:
                    raise AssertionError("only %d of %d processes running after 240 s" % (listed, baseline + EXTRA))
                time.sleep(2)
            cls.text, cls.report, cls.log = query(cls.workdir, SMALL_BOUND_DLL)
            cls.redacted_text, cls.redacted, cls.redacted_log = query(cls.workdir, SMALL_BOUND_DLL, "--redact")
            _, cls.full, _ = query(cls.workdir, os.path.join(vantrel_wine.DIST, "Vantrel.dll"))
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        for child in cls.children:
            child.terminate()
        for child in cls.children:
            try:
                child.wait(timeout=30)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait(timeout=30)
        cls.children = []
        shutil.rmtree(cls.workdir, ignore_errors=True)

    def test_every_section_stays_within_the_lowered_bound(self):
        self.assertEqual(list(self.report), SECTIONS)
        self.assertLessEqual(len(self.text.encode("utf-16-le")) // 2 + 1, BOUND_UNITS)
        # The shipped DLL's report of the same machine is longer than the bound: the test build's is shortened.
        self.assertGreater(len(vantrel_wine.report_text(self.full)), BOUND_UNITS)
        report_log.check_block(self.log, self.report)

    def test_the_heaviest_processes_stay_in_snapshot_order(self):
        listed = self.report["process"]["process"]
        kept = listed["info"]
        self.assertEqual(listed["count"], len(kept))
        lines = [line for line in self.log if report_log.LIST_TOO_LONG.match(line)]
        self.assertEqual(len(lines), 1, self.log)
        left_out, total = (int(x) for x in report_log.LIST_TOO_LONG.match(lines[0]).groups()[:2])
        self.assertEqual(total - left_out, len(kept))
        self.assertGreaterEqual(total, EXTRA)
        self.assertGreater(len(kept), 20, "too little kept for a 20,000-unit report")
        # Snapshot order: the kept processes stand in the order of the full list (of the call right after).
        # A process may end between the two calls: only those both list are compared.
        names = [p["name"] for p in self.full["process"]["process"]["info"]]
        kept_names = [p["name"] for p in kept]
        at = 0
        for name in (n for n in kept_names if n in names):
            while at < len(names) and names[at] != name:
                at += 1
            self.assertLess(at, len(names), "%s kept out of snapshot order" % name)
            at += 1
        # The heaviest: the host itself and every process heavier than the
        # idle ones stay; what went are idle ones, none heavier than any kept.
        self.assertIn("vantrel-query.exe", kept_names)
        idle = os.path.basename(IDLE_CHILD)
        others = [p for p in self.full["process"]["process"]["info"] if p["name"] != idle]
        lightest_kept = min(byte_count(p["mem"]) for p in kept)
        heavier_others = [p["name"] for p in others if byte_count(p["mem"]) > 2 * lightest_kept]
        for name in heavier_others:
            self.assertIn(name, kept_names)
        idle_kept = [p for p in kept if p["name"] == idle]
        self.assertLess(len(idle_kept), EXTRA, "no idle process went")

    def test_a_redacted_shortened_report_stays_whole(self):
        # --redact rewrites names and addresses only: the shortened lists, their
        # "count" and the log's account of them stay as the library wrote them.
        self.assertEqual(list(self.redacted), SECTIONS)
        listed = self.redacted["process"]["process"]
        self.assertEqual(listed["count"], len(listed["info"]))
        report_log.check_block(self.redacted_log, self.redacted)
        self.assertEqual(sum(1 for line in self.redacted_log if report_log.LIST_TOO_LONG.match(line)), 1)


if __name__ == "__main__":
    unittest.main()
