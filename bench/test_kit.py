"""The tests' helpers for the benchmarks: the one place that puts
tests/support (vantrel_wine, viewer_page) and tests/library (report_sweep) on
the module path. A benchmark imports this first, then those modules; the
tests never import from bench/."""
import os
import sys

TESTS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests")
for folder in ("library", "support"):
    path = os.path.join(TESTS, folder)
    if path not in sys.path:
        sys.path.insert(0, path)
