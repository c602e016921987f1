#!/usr/bin/env bash
# Cost of the process section beyond its one-second pause, with 20, 100 and
# 300 extra idle processes running under Wine (and none, as the baseline).
# Each count is measured over a few calls of vantrel-query.exe; the figure is
# the log's "GetProcessInfo cost" line minus the 1000 ms pause. With
# VANTREL_BUILD the 64-bit tree (build/x64), the 32-bit build's files
# (VANTREL_BENCH_DIST32, default build/dist) run too, under WOW64, in turns
# with the 64-bit ones over the same processes: both builds in one run.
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

# The builds measured: this tree's own files, and in the 64-bit tree the
# 32-bit ones as well (in its prefix they run under WOW64).
dist32="${VANTREL_BENCH_DIST32:-$bench_root/build/dist}"
if [ "$(basename "$VANTREL_BUILD")" = x64 ] && [ -f "$dist32/vantrel-query.exe" ]; then
  builds=(64-bit 32-bit)
  mkdir -p "$work/32-bit"
  cp "$dist32/Vantrel.dll" "$dist32/vantrel-query.exe" "$work/32-bit/"
else
  builds=("$( [ "$(basename "$VANTREL_BUILD")" = x64 ] && echo 64-bit || echo 32-bit)")
fi

# One call of a build's files: prints its cost beyond the pause.
call_cost() {
  local dir="$work"
  [ "$1" = 32-bit ] && [ "${#builds[@]}" -gt 1 ] && dir="$work/32-bit"
  rm -f "$dir/device_log_debug.txt"
  (cd "$dir" && timeout 120 "$bench_root/scripts/wine-run" ./vantrel-query.exe >/dev/null)
  local cost
  cost=$(sed -n 's/^GetProcessInfo cost : \([0-9-]*\) ms.*/\1/p' "$dir/device_log_debug.txt" | tr -d '\r')
  [ -n "$cost" ] || { echo "no \"GetProcessInfo cost\" line in the $1 log: the section failed" >&2; exit 1; }
  echo "$((cost - 1000))"
}

baseline=$(listed)
rows=()
for n in "${counts[@]}"; do
  start_children "$n"
  expected=$((baseline + n))
  wait_until_listed "$expected"
  count=$(listed)
  declare -A costs=()
  for _ in $(seq 1 "$calls"); do
    for build in "${builds[@]}"; do costs[$build]+="$(call_cost "$build") "; done
  done
  row="| $n | $count |"
  for build in "${builds[@]}"; do
    sorted=$(printf '%s\n' ${costs[$build]} | sort -n | tr '\n' ' ')
    median=$(printf '%s\n' ${costs[$build]} | sort -n | sed -n "$(((calls + 1) / 2))p")
    row+=" $median | ${sorted% } |"
    echo "$build extra=$n listed=$count beyond-pause ms: $sorted" >&2
  done
  rows+=("$row")
  unset costs
done

{
  echo "# Process section cost beyond the one-second pause"
  echo
  echo "Measured by \`bench/process_section.sh\` on $(date -u +%Y-%m-%d), $(nproc) processors,"
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end, Wine $(wine --version 2>/dev/null || echo '?')."
  echo "Each row: $calls calls of vantrel-query.exe with that many extra idle Wine processes running;"
  echo "the figure is the log's \"GetProcessInfo cost\" minus the 1000 ms pause (clock() milliseconds)."
  echo
  header="| extra processes | processes listed |"
  rule="|---|---|"
  for build in "${builds[@]}"; do
    header+=" $build median ms | $build every call ms |"
    rule+="---|---|"
  done
  echo "$header"
  echo "$rule"
  printf '%s\n' "${rows[@]}"
  echo
  echo "Every process is opened once per pass of the sampler (its memory counters read through the"
  echo "handle of its first times), with PROCESS_QUERY_LIMITED_INFORMATION alone; the token is"
  echo "touched only for a process that refuses it. Under Wine each open is a round trip to the"
  echo "wineserver, so the cost grows linearly with the process count."
} > "$here/results/process_section.md"
cat "$here/results/process_section.md"
