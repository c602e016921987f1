"""The whole call on the real platform: the report text and the log block."""
import json
import os
import shutil
import unittest

import report_log
import vantrel_wine


# Figures that move between two calls of two processes: the processes
# themselves, the CPU and memory load, the measured clock, free space.
MOVING = [
    ("process", "process"), ("process", "totalCpuUsage"), ("process", "phyMemUsage"),
    ("coreDevice", "cpu", "freq"),
    ("coreDevice", "mem", "availPhys"), ("coreDevice", "mem", "availVirtual"), ("coreDevice", "mem", "availPageFile"),
]
MOVING_DISK = ("qwFreeBytes", "dwFreeCLusters")


def steady(report):
    """The report with its moving figures set aside (their keys stay)."""
    report = json.loads(json.dumps(report))
    for path in MOVING:
        node = report
        for key in path[:-1]:
            node = node.get(key, {}) if isinstance(node, dict) else {}
        if isinstance(node, dict) and path[-1] in node:
            node[path[-1]] = "moves"
    for disk in report.get("coreDevice", {}).get("disk", {}).get("info", []):
        for key in MOVING_DISK:
            disk[key] = "moves"
    return report


class WholeReport(vantrel_wine.TempDirTest):
    def test_report_is_indented_json_and_log_has_one_block_per_call(self):
        text, report, _ = vantrel_wine.run_query(["--repeat", "2"], cwd=self.dir)
        self.assertTrue(text.startswith("{\n"))
        self.assertTrue(text.endswith("}"))
        # Every section, in the stages' order: each stage succeeds under Wine.
        self.assertEqual(list(report), [key for key, _, _ in report_log.STAGES])
        with open(os.path.join(self.dir, vantrel_wine.LOG_NAME), "rb") as f:
            blocks = report_log.split_blocks(f.read())
        self.assertEqual(len(blocks), 2)
        figures, total, _ = report_log.check_block(blocks[1], report)
        self.assertGreaterEqual(total, 1000)

    def test_unwritable_log_leaves_the_report_alone(self):
        # The same host, once with a writable log and once where a directory
        # stands in the log file's place, which makes the open fail.
        writable = os.path.join(self.dir, "writable")
        unwritable = os.path.join(self.dir, "unwritable")
        os.mkdir(writable)
        os.mkdir(unwritable)
        os.mkdir(os.path.join(unwritable, vantrel_wine.LOG_NAME))
        _, with_log, _ = vantrel_wine.run_query(cwd=writable)
        _, without_log, _ = vantrel_wine.run_query(cwd=unwritable)
        self.assertEqual(os.listdir(writable), [vantrel_wine.LOG_NAME])
        self.assertEqual(os.listdir(unwritable), [vantrel_wine.LOG_NAME])
        self.assertTrue(os.path.isdir(os.path.join(unwritable, vantrel_wine.LOG_NAME)))
        self.assertEqual(os.listdir(os.path.join(unwritable, vantrel_wine.LOG_NAME)), [])
        self.assertEqual(steady(without_log), steady(with_log))

    def test_log_of_a_report_too_long_for_the_result_buffer(self):
        # A host over the real log and clock whose "net" makes the report too
        # long: "net" alone is left out after its stage succeeded, and
        # "devices" after it, which fits beside the others, stays.
        result = vantrel_wine.wine([os.path.join(vantrel_wine.TEST_BIN, "oversize_report_host.exe")], cwd=self.dir)
        report = json.loads(result.stdout.decode("utf-8"))
        self.assertEqual(list(report), ["media", "process", "coreDevice", "system", "devices"])
        with open(os.path.join(self.dir, vantrel_wine.LOG_NAME), "rb") as f:
            blocks = report_log.split_blocks(f.read())
        self.assertEqual(len(blocks), 1)
        block = blocks[0]
        _, _, extra = report_log.check_block(block, report)
        warning = '[WARNING] report too long, "net" left out'
        self.assertEqual(extra, [warning])
        self.assertEqual(block.index(warning), block.index("Finish getting devices info!") + 1)
        # Without its warning, or with "devices" said to have gone too, the block no longer fits the report.
        at = block.index(warning)
        for wrong in ([line for line in block if line != warning],
                      block[:at] + ['[WARNING] report too long, "devices" left out'] + block[at:]):
            with self.assertRaises(AssertionError):
                report_log.check_block(wrong, report)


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
        # The system's error number and text, as every other failure gives them.
        self.assertRegex(result.stderr.decode("utf-8"),
                         r"vantrel-query: \S.*Vantrel\.dll has no detect_query \(error 127: [^)\r\n]+\)\r\n")


if __name__ == "__main__":
    unittest.main()
