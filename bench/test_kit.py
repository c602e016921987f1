"""The tests' helpers for the benchmarks: the one place that puts
tests/integration (vantrel_wine, viewer_page, report_sweep) on the module
path. A benchmark imports this first, then those modules; the tests never
import from bench/."""
import os
import sys

INTEGRATION = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "integration")
if INTEGRATION not in sys.path:
    sys.path.insert(0, INTEGRATION)
