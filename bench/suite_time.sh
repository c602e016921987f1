#!/usr/bin/env bash
# The whole suite's wall time against its longest test, as a fresh clone
# meets it: a clone of this checkout's last commit, built once, then
# `scripts/test.sh` (both builds, side by side) at each job count with no
# timings of CTest's and no Wine prefix from an earlier run. Goal: the wall
# time within twice the longest test. Writes bench/results/suite_time.md; the
# machine's load during each run goes into it too, since other work on the
# machine moves these figures.
#
#   bench/suite_time.sh [JOBS...]   (default: 4 8; root, as the tests need it)
#
# VANTREL_BUILD_JOBS sets how many jobs build the clone (default 4).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RESULTS="$ROOT/bench/results/suite_time.md"
job_counts=("${@:-4}")
[ $# -gt 0 ] || job_counts=(4 8)
fail() { echo "suite_time: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "the tests need root: run sudo $0 $*"
[ -f "$ROOT/.deps/cjson/cJSON.c" ] || fail "no .deps/ in $ROOT: run scripts/setup.sh first (the clone takes its cJSON sources and locales)"
for jobs in "${job_counts[@]}"; do
  [[ "$jobs" =~ ^[1-9][0-9]*$ ]] || fail "'$jobs' is not a job count"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-suite-time.XXXXXX")
trap 'rm -rf "$work"' EXIT
clone="$work/vantrel"
git clone -q "$ROOT" "$clone"
commit=$(git -C "$clone" rev-parse --short HEAD)
# What setup.sh would fetch, taken from this checkout: the network is not measured.
cp -a "$ROOT/.deps" "$clone/"
build_start=$(date +%s)
VANTREL_JOBS="${VANTREL_BUILD_JOBS:-4}" bash "$clone/scripts/build.sh" >"$work/build.log" 2>&1 ||
  { tail -n 30 "$work/build.log" >&2; fail "the clone does not build"; }
build_seconds=$(( $(date +%s) - build_start ))

# The machine's load, sampled every 5 s while a run lasts: "mean max" of the 1-minute average.
sample_load() {
  while :; do cut -d' ' -f1 /proc/loadavg; sleep 5; done >"$1"
}
load_summary() {
  awk '{ s += $1; if ($1 > m) m = $1 } END { if (NR) printf "%.1f mean, %.1f max", s / NR, m; else printf "not sampled" }' "$1"
}

rows=()
for jobs in "${job_counts[@]}"; do
  # As a fresh clone: no timings of CTest's and no prefix of Wine's.
  for build in "$clone/build" "$clone/build/x64"; do
    rm -rf "$build/Testing" "$build"/wineprefix "$build"/wineprefix-fresh-*
  done
  sample_load "$work/load-$jobs" &
  sampler=$!
  start=$(date +%s.%N)
  status=0
  VANTREL_JOBS="$jobs" bash "$clone/scripts/test.sh" >"$work/test-$jobs.log" 2>&1 || status=$?
  wall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  kill "$sampler" 2>/dev/null || true
  wait "$sampler" 2>/dev/null || true
  # The longest test of either build, from ctest's lines "N/M Test #K: name ... Passed 12.34 sec".
  longest=$(sed -n 's/^\([0-9]*-bit\) | *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\3 \2 (\1)/p' \
            "$work/test-$jobs.log" | sort -rn | head -n 1)
  [ -n "$longest" ] || { tail -n 30 "$work/test-$jobs.log" >&2; fail "no test ran at $jobs jobs"; }
  longest_seconds=${longest%% *}
  ratio=$(awk -v w="$wall" -v l="$longest_seconds" 'BEGIN { printf "%.2f", w / l }')
  failed=$(grep -c -E '\*\*\*(Failed|Timeout|Exception)' "$work/test-$jobs.log" || true)
  rows+=("| $jobs | $(printf '%.0f' "$wall") s | $(printf '%.0f' "$longest_seconds") s: ${longest#* } | $ratio | $failed | $(load_summary "$work/load-$jobs") |")
  echo "suite_time: $jobs jobs: $(printf '%.0f' "$wall") s, longest test $longest, ratio $ratio, $failed failed"
  [ "$status" = 0 ] || echo "suite_time: at $jobs jobs scripts/test.sh exited $status; its last lines:" >&2
  [ "$status" = 0 ] || tail -n 20 "$work/test-$jobs.log" >&2
done

{
  echo "# The whole suite against its longest test"
  echo
  echo "\`bench/suite_time.sh ${job_counts[*]}\`: commit $commit, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors;"
  echo "the fresh clone built in $build_seconds s (not counted below). Each run is \`scripts/test.sh\`"
  echo "(both builds side by side, each running up to JOBS tests at once) with no CTest"
  echo "timings and no Wine prefix of an earlier run. Goal: wall time within 2 x the longest test."
  echo "Other work on the machine moves these figures: the last column says how busy it was"
  echo "(a load above the processor count means work waited for a processor)."
  echo
  echo "| jobs | wall time | longest test | wall / longest | failed | machine load (1-min average) during the run |"
  echo "|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
} >"$RESULTS.new"
mv "$RESULTS.new" "$RESULTS"
echo "suite_time: wrote $RESULTS"
