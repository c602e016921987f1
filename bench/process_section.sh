#!/usr/bin/env bash
# Cost of the process section beyond its one-second pause, with 20, 100 and
# 300 extra idle processes running under Wine (and none, as the baseline).
# Each count is measured over a few calls of vantrel-query.exe; the figure is
# the log's "GetProcessInfo cost" line minus the 1000 ms pause.
#
#   bench/process_section.sh [CALLS]     (VANTREL_BUILD: the build tree, default build/)
#
# Writes bench/results/process_section.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_bench.sh"
calls="${1:-3}"
counts=(0 20 100 300)
bench_setup process

baseline=$(listed)
rows=()
for n in "${counts[@]}"; do
  start_children "$n"
  expected=$((baseline + n))
  wait_until_listed "$expected"
  costs=()
  count=0
  for _ in $(seq 1 "$calls"); do
    rm -f "$work/device_log_debug.txt"
    count=$(listed)
    cost=$(sed -n 's/^GetProcessInfo cost : \([0-9-]*\) ms.*/\1/p' "$work/device_log_debug.txt" | tr -d '\r')
    [ -n "$cost" ] || { echo "no \"GetProcessInfo cost\" line in the log: the section failed" >&2; exit 1; }
    costs+=("$((cost - 1000))")
  done
  sorted=$(printf '%s\n' "${costs[@]}" | sort -n | tr '\n' ' ')
  median=$(printf '%s\n' "${costs[@]}" | sort -n | sed -n "$(((calls + 1) / 2))p")
  rows+=("| $n | $count | $median | ${sorted% } |")
  echo "extra=$n listed=$count beyond-pause ms: $sorted" >&2
done

{
  echo "# Process section cost beyond the one-second pause"
  echo
  echo "Measured by \`bench/process_section.sh\` on $(date -u +%Y-%m-%d), $(nproc) processors,"
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end, Wine $(wine --version 2>/dev/null || echo '?')."
  echo "Each row: $calls calls of vantrel-query.exe with that many extra idle Wine processes running;"
  echo "the figure is the log's \"GetProcessInfo cost\" minus the 1000 ms pause (clock() milliseconds)."
  echo
  echo "| extra processes | processes listed | median ms | every call ms |"
  echo "|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "Every process is opened three times per call (twice by the sampler, once for its memory"
  echo "counters), each time after the debug privilege is enabled again; under Wine each of these"
  echo "is a round trip to the wineserver, so the cost grows linearly with the process count."
} > "$here/results/process_section.md"
cat "$here/results/process_section.md"
