"""The whole call on the real platform: the report text and the log block."""
import os
import shutil
import unittest

import report_log
import vantrel_wine


class WholeReport(vantrel_wine.TempDirTest):
    def test_report_is_indented_json_and_log_has_one_block_per_call(self):
        text, report, _ = vantrel_wine.run_query(["--repeat", "2"], cwd=self.dir)
        self.assertTrue(text.startswith("{\n"))
        self.assertTrue(text.endswith("}"))
        order = [key for key, _, _ in report_log.STAGES]
        keys = list(report.keys())
        self.assertEqual(keys, [k for k in order if k in keys])
        with open(os.path.join(self.dir, vantrel_wine.LOG_NAME), "rb") as f:
            blocks = report_log.split_blocks(f.read())
        self.assertEqual(len(blocks), 2)
        figures, total, _ = report_log.check_block(blocks[1], report)
        if "process" in report:
            self.assertGreaterEqual(total, 1000)

    def test_unwritable_log_leaves_the_report_alone(self):
        # A directory where the log file would be makes the open fail.
        os.mkdir(os.path.join(self.dir, vantrel_wine.LOG_NAME))
        text, report, _ = vantrel_wine.run_query(cwd=self.dir)
        self.assertIsInstance(report, dict)
        self.assertTrue(os.path.isdir(os.path.join(self.dir, vantrel_wine.LOG_NAME)))


class QueryHost(vantrel_wine.TempDirTest):
    def test_exit_status_tells_a_missing_dll(self):
        exe = os.path.join(self.dir, "vantrel-query.exe")
        shutil.copy(os.path.join(vantrel_wine.DIST, "vantrel-query.exe"), exe)
        result = vantrel_wine.wine([exe], cwd=self.dir, check=False)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"cannot load", result.stderr)

    def test_exit_status_tells_a_dll_without_the_export(self):
        exe = os.path.join(self.dir, "vantrel-query.exe")
        shutil.copy(os.path.join(vantrel_wine.DIST, "vantrel-query.exe"), exe)
        shutil.copy(os.path.join(vantrel_wine.DIST, "vantrel-query.exe"), os.path.join(self.dir, "Vantrel.dll"))
        result = vantrel_wine.wine([exe], cwd=self.dir, check=False)
        self.assertEqual(result.returncode, 3)


if __name__ == "__main__":
    unittest.main()
