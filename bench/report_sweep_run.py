"""One build's part of bench/report_sweep.sh: runs the report sweep
(tests/library/report_sweep.py) over fresh case numbers, a chunk at a
time in each ANSI code page in turn, until its seconds are up; prints one
JSON line per chunk (build, code page, first case, calls, broken cases)."""
import json
import os
import shutil
import sys
import tempfile
import time

import test_kit  # noqa: F401  (the tests' helpers on the module path)
import report_sweep  # noqa: E402
import vantrel_wine  # noqa: E402

CHUNK = 500


def main():
    seconds, label = float(sys.argv[1]), sys.argv[2]
    deadline = time.monotonic() + seconds
    first = report_sweep.FIXED_FIRST + report_sweep.FIXED_COUNT  # past the fixed set
    while True:
        for code_page in report_sweep.LOCALES:
            if time.monotonic() >= deadline:
                return
            workdir = tempfile.mkdtemp(prefix="vantrel-sweep-bench-")
            try:
                calls, broken, _ = report_sweep.sweep(code_page, first, CHUNK, workdir, timeout=1800)
            finally:
                shutil.rmtree(workdir, ignore_errors=True)
            print(json.dumps({"build": label, "bits": vantrel_wine.BITS, "code_page": code_page, "first": first,
                              "calls": calls, "broken": broken}), flush=True)
        first += CHUNK


if __name__ == "__main__":
    main()
