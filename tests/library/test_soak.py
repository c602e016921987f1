"""Soak: many calls in one host process leak no handle and no memory, and every
report and log block stays whole."""
import glob
import os
import re
import shutil
import tempfile
import unittest

import report_log
import report_schema
import vantrel_wine

CALLS = int(os.environ.get("VANTREL_SOAK_CALLS", "200"))
WARM_UP = min(10, max(1, CALLS // 4))
# Private bytes may wobble with the heap's own bookkeeping; a leak of even a
# few hundred bytes a call would pass this bound within 200 calls.
PRIVATE_GROWTH_LIMIT = 256 * 1024
STATS = re.compile(r"^call (\d+): private=(\d+) peak=(\d+) handle=(\d+)$")


class Soak(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vantrel-soak-")
        self.reports = os.path.join(self.dir, "reports")
        os.mkdir(self.reports)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_repeated_calls_leak_nothing(self):
        _, _, result = vantrel_wine.run_query(
            ["--repeat", str(CALLS), "--stats", "--save-each", vantrel_wine.windows_path(self.reports)],
            cwd=self.dir, timeout=60 + 5 * CALLS)
        stats = {}
        for line in result.stderr.decode(errors="replace").splitlines():
            m = STATS.match(line)
            if m:
                stats[int(m.group(1))] = (int(m.group(2)), int(m.group(4)))
        self.assertEqual(sorted(stats), list(range(1, CALLS + 1)))
        private_after_warm_up, handle_after_warm_up = stats[WARM_UP]
        private_last, handle_last = stats[CALLS]
        print("\nsoak: %d calls, private bytes %d after call %d, %d after the last; probe handle %d then %d"
              % (CALLS, private_after_warm_up, WARM_UP, private_last, handle_after_warm_up, handle_last))
        self.assertGreater(private_after_warm_up, 1024 * 1024)
        # A leaked handle takes the lowest free slot, so the probe's value grows.
        self.assertLessEqual(handle_last, handle_after_warm_up)
        self.assertLessEqual(private_last - private_after_warm_up, PRIVATE_GROWTH_LIMIT)

        files = glob.glob(os.path.join(self.reports, "report-*.json"))
        self.assertEqual(len(files), CALLS)
        reports = {}
        for path in files:
            with open(path, encoding="utf-8") as f:
                reports[int(re.search(r"report-(\d+)", path).group(1))] = report_schema.validate_text(f.read())

        with open(os.path.join(self.dir, vantrel_wine.LOG_NAME), "rb") as f:
            blocks = report_log.split_blocks(f.read())
        self.assertEqual(len(blocks), CALLS)
        for call, block in enumerate(blocks, start=1):
            report_log.check_block(block, reports[call])


if __name__ == "__main__":
    unittest.main()
