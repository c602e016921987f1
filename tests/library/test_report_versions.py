"""The whole report with Wine reporting several Windows versions to the host."""
import os
import unittest

import report_log
import vantrel_wine

SECTIONS = ["media", "process", "coreDevice", "system", "net", "devices"]


class ReportPerWindowsVersion(vantrel_wine.TempDirTest):
    def test_every_section_and_a_complete_log_block_on_xp_7_and_10(self):
        for version in ("winxp", "win7", "win10"):
            with self.subTest(version):
                name = "vq-%s.exe" % version
                text, report, _ = vantrel_wine.run_query_as_windows(version, name, self.dir)
                self.assertEqual(list(report), SECTIONS)
                with open(os.path.join(self.dir, vantrel_wine.LOG_NAME), "rb") as f:
                    block = report_log.split_blocks(f.read())[-1]
                report_log.check_block(block, report)
                os.remove(os.path.join(self.dir, vantrel_wine.LOG_NAME))


if __name__ == "__main__":
    unittest.main()
