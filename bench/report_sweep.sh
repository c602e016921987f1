#!/usr/bin/env bash
# The long report sweep: whole calls over random machines, case numbers from
# past the fixed set of scripts/test.sh on, 500 at a time in each ANSI code
# page in turn (1252, 932, 936, 949, 950, 65001), for as long as SECONDS
# allows, half of them for the 32-bit build and half for the 64-bit one,
# each build with its own wineserver. Every call is checked as the fixed
# set's are (tests/library/report_sweep.py).
#
#   bench/report_sweep.sh [SECONDS]    (default 600; VANTREL_BUILD: the
#                                       32-bit build tree, default build/)
#
# Writes bench/results/report_sweep.md: calls checked per build and code
# page, and every broken case with its first broken rule. A runner that
# stops short (a crash) is named in what it prints, and the script then
# fails and leaves the results file as it was, as it does when the test
# programs are not built.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds="${1:-600}"
build="${VANTREL_BUILD:-$root/build}"
results="$here/results/report_sweep.md"
# What it runs: the test programs of both builds, which scripts/run.sh does
# not build. Without them it says so and leaves the results as they are.
for tree in "$build" "$build/x64"; do
  for file in "$tree/tests/vantrel_report_sweep_tests.exe" "$tree/wine-arch"; do
    if [ ! -f "$file" ]; then
      echo "report_sweep: $file is missing: build both builds' tests first (scripts/build.sh, or scripts/test.sh); $results is left as it is" >&2
      exit 1
    fi
  done
done
lines=$(mktemp)
trap 'rm -f "$lines" "$results.new"' EXIT
stopped=()
for tree in "$build" "$build/x64"; do
  label=$([ "$tree" = "$build" ] && echo "32-bit" || echo "64-bit")
  VANTREL_BUILD="$tree" "$root/scripts/wine-session.sh" start
  status=0
  VANTREL_BUILD="$tree" PYTHONDONTWRITEBYTECODE=1 python3 "$here/report_sweep_run.py" "$((seconds / 2))" "$label" >>"$lines" || status=$?
  VANTREL_BUILD="$tree" "$root/scripts/wine-session.sh" stop
  [ "$status" -eq 0 ] || stopped+=("$label runner ended with status $status")
done
python3 - "$lines" "$seconds" ${stopped[@]+"${stopped[@]}"} >"$results.new" <<'PY'
import collections, json, os, subprocess, sys
rows = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
stopped = sys.argv[3:]
calls = collections.Counter()
broken = collections.defaultdict(list)
for r in rows:
    calls[(r["build"], r["code_page"])] += r["calls"]
    broken[(r["build"], r["code_page"])] += r["broken"]
pages = [1252, 932, 936, 949, 950, 65001]
builds = ["32-bit", "64-bit"]
wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip() or "Wine ?"
load = open("/proc/loadavg").read().split()[:3]
print("# Report sweep: whole calls over random machines\n")
print("Measured by `bench/report_sweep.sh %s` (%s seconds, half per build), %d processors," % (sys.argv[2], sys.argv[2], os.cpu_count()))
print("load average %s at the end, %s. Case numbers from past the fixed set of" % (" ".join(load), wine))
print("`scripts/test.sh` on, 500 at a time in each code page in turn; each call checked by")
print("`tests/library/report_sweep.py` (in-process: result buffer, leaks, process list; then")
print("Python's parser, the report schema, section rules, the log grammar).\n")
print("| build | " + " | ".join("cp%d" % p for p in pages) + " | all |")
print("|---|" + "---|" * (len(pages) + 1))
for b in builds:
    cells = ["%d calls, %d broken" % (calls[(b, p)], len(broken[(b, p)])) for p in pages]
    print("| %s | %s | %d calls |" % (b, " | ".join(cells), sum(calls[(b, p)] for p in pages)))
total = sum(calls.values())
print("\nCalls checked: %d, in %d code pages and %d builds; broken cases: %d." % (
    total, len({p for _, p in calls}), len({b for b, _ in calls}), sum(len(v) for v in broken.values())))
for line in stopped:
    print("\n**Not a whole sweep**: the %s; the calls after its last chunk were not checked." % line)
for (b, p), cases in sorted(broken.items()):
    if not cases:
        continue
    print("\n## %s, code page %d: %d broken (the first 10)\n" % (b, p, len(cases)))
    for n, rule in cases[:10]:
        print("- case %d: %s" % (n, rule[:300]))
PY
cat "$results.new"
# Only a whole sweep replaces the results: a runner that stopped short leaves
# them as they were, and the script fails.
if [ "${#stopped[@]}" -ne 0 ]; then
  echo "report_sweep: not a whole sweep; $results is left as it is" >&2
  exit 1
fi
mv "$results.new" "$results"
