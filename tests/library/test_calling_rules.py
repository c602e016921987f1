"""Hosts that break the calling rules: calls from many threads at once wait
for each other and each gets a whole report and a whole log block; a host
that loads, calls and unloads the library again and again gets back what the
library took, as much as with a DLL that does nothing, and so does a load
that fails because the call lock cannot be made.

calling_rules_host.exe (calling_rules_host.cpp) is the host; the DLL of
nothing but the export (baseline_vantrel.cpp) is built with the shipped files,
by the same compilers and runtime."""
import glob
import os
import re
import subprocess
import unittest

import report_log
import report_schema
import vantrel_wine

HOST = os.path.join(vantrel_wine.TEST_BIN, "calling_rules_host.exe")
VANTREL = os.path.join(vantrel_wine.DIST, "Vantrel.dll")
BASELINE = os.path.join(vantrel_wine.BUILD, "dist-win32-threads", "baseline", "Vantrel.dll")

ROUNDS = 3
WARM_UP = 10
CYCLES = 100
# A call lasts one to two seconds; a host that waits longer than this for
# a whole run has hung, and the test fails instead of stalling the run.
SECONDS_PER_CALL_AT_MOST = 10
# Committed private bytes per cycle above the baseline DLL's. The smallest
# thing the library keeps between calls is the host facts record, about
# 1,700 bytes, all written when it is made; left behind on every unload it
# grows the figure by that much a cycle (1,536 bytes measured in the 32-bit
# build, 1,946 in the 64-bit one). The heap grows in whole pages, now and
# then: one page step in 100 cycles is 41 bytes a cycle, and a run of eleven
# steps in 30 cycles has been seen. The limit sits between the two.
GROWTH_LIMIT_PER_CYCLE = 1024
# Handles per cycle the static runtime of the 32-bit build leaves behind:
# GCC 12's DWARF unwinder creates the mutex of its frame registry (a
# semaphore) when the DLL is loaded and never closes it. The 64-bit build
# unwinds by the system's tables and registers nothing.
RUNTIME_HANDLES_PER_CYCLE = 1 if vantrel_wine.BITS == 32 else 0
CYCLE = re.compile(r"^cycle (\d+): private=(\d+) handle=(\d+)$")


def run_host(args, cwd, timeout):
    for path in (HOST, args[1]):
        if not os.path.exists(path):
            raise AssertionError("%s is missing: build the tree first" % path)
    try:
        result = vantrel_wine.wine([HOST, args[0], vantrel_wine.windows_path(args[1])] + args[2:], cwd=cwd,
                                   timeout=timeout, check=False)
    except subprocess.TimeoutExpired:
        raise AssertionError("calling_rules_host %s did not end within %d s: the calls hang" % (args[0], timeout))
    # Status 5: a round's calls did not return within its limit; standard output says which.
    if result.returncode != 0:
        raise AssertionError("calling_rules_host %s exited %d: %s%s" % (
            args[0], result.returncode, result.stdout.decode(errors="replace"), result.stderr.decode(errors="replace")))
    return result


def read_copy(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-16-le")


class OverlappingCalls(vantrel_wine.TempDirTest):
    def test_callers_released_together_each_get_a_whole_report_and_block(self):
        for threads in (2, 4, 8):
            with self.subTest(threads=threads):
                workdir = os.path.join(self.dir, "threads-%d" % threads)
                os.mkdir(workdir)
                calls = threads * ROUNDS
                result = run_host(["overlap", VANTREL, str(threads), str(ROUNDS), vantrel_wine.windows_path(workdir)],
                                  cwd=workdir, timeout=60 + SECONDS_PER_CALL_AT_MOST * calls)
                self.assertEqual(result.stdout.decode().splitlines(),
                                 ["round %d: %d calls returned" % (r, threads) for r in range(1, ROUNDS + 1)])
                copies = sorted(glob.glob(os.path.join(workdir, "round-*-call-*.txt")))
                self.assertEqual(len(copies), calls)
                reports = [report_schema.validate_text(read_copy(path)) for path in copies]

                with open(os.path.join(workdir, vantrel_wine.LOG_NAME), "rb") as f:
                    blocks = report_log.split_blocks(f.read())
                self.assertEqual(len(blocks), calls)
                # Which block is whose is not known: each block must be whole and
                # agree with a report of its own.
                unmatched = list(reports)
                for block in blocks:
                    for report in unmatched:
                        try:
                            report_log.check_block(block, report)
                        except AssertionError:
                            continue
                        unmatched.remove(report)
                        break
                    else:
                        report_log.check_block(block, None)
                        self.fail("a log block agrees with no report: %r" % block)


def cycle_figures(stdout, total):
    figures = {}
    for line in stdout.decode().splitlines():
        m = CYCLE.match(line)
        if m:
            figures[int(m.group(1))] = (int(m.group(2)), int(m.group(3)))
    assert sorted(figures) == list(range(1, total + 1)), stdout
    return figures


class LoadAndUnload(vantrel_wine.TempDirTest):
    def cycles(self, dll, timeout, extra=(), mode="cycles"):
        """Growth per cycle after the warm-up: (private bytes, handles)."""
        total = WARM_UP + CYCLES
        figures = cycle_figures(run_host([mode, dll, str(WARM_UP), str(CYCLES)] + list(extra), cwd=self.dir,
                                         timeout=timeout).stdout, total)
        (private_before, handle_before), (private_after, handle_after) = figures[WARM_UP], figures[total]
        # A fresh handle takes the lowest free slot, four apart: a leaked one moves it on.
        return (private_after - private_before) / CYCLES, (handle_after - handle_before) / 4 / CYCLES

    def test_cycles_grow_the_host_no_more_than_a_dll_that_does_nothing(self):
        baseline_bytes, baseline_handles = self.cycles(BASELINE, timeout=120)
        vantrel_bytes, vantrel_handles = self.cycles(VANTREL, timeout=60 + SECONDS_PER_CALL_AT_MOST * (WARM_UP + CYCLES),
                                                     extra=[vantrel_wine.windows_path(self.dir)])
        print("\nload/unload: %d cycles after %d; per cycle %.0f bytes and %.2f handles, the baseline DLL %.0f bytes "
              "and %.2f handles" % (CYCLES, WARM_UP, vantrel_bytes, vantrel_handles, baseline_bytes, baseline_handles))
        self.assertLessEqual(vantrel_bytes - baseline_bytes, GROWTH_LIMIT_PER_CYCLE)
        self.assertLessEqual(vantrel_handles - baseline_handles, RUNTIME_HANDLES_PER_CYCLE)
        # The library works as well after so many unloads: the last load's report is whole.
        report_schema.validate_text(read_copy(os.path.join(self.dir, "last.txt")))
        with open(os.path.join(self.dir, vantrel_wine.LOG_NAME), "rb") as f:
            self.assertEqual(len(report_log.split_blocks(f.read())), WARM_UP + CYCLES)

    def test_loads_refused_for_want_of_the_lock_leave_no_more_than_the_baseline_dll(self):
        # The runtime is set up before the library's entry runs: a load that
        # then fails gives back what the runtime took.
        baseline_bytes, baseline_handles = self.cycles(BASELINE, timeout=120)
        refused_bytes, refused_handles = self.cycles(VANTREL, timeout=120, mode="refused")
        print("\nrefused loads: %d after %d; per load %.0f bytes and %.2f handles, the baseline DLL's cycles "
              "%.0f bytes and %.2f handles"
              % (CYCLES, WARM_UP, refused_bytes, refused_handles, baseline_bytes, baseline_handles))
        self.assertLessEqual(refused_bytes - baseline_bytes, GROWTH_LIMIT_PER_CYCLE)
        self.assertLessEqual(refused_handles - baseline_handles, RUNTIME_HANDLES_PER_CYCLE)


if __name__ == "__main__":
    unittest.main()
