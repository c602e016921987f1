#!/usr/bin/env bash
# The cost of a report too long for the result buffer.
#
# 1. Over the fakes (bench/report_fitting_bench.cpp): whole calls on machines
#    of 100 to 20,000 processes, 20,000 device names, 20,000 addresses on one
#    adapter, 2,000 audio endpoints, 6,000 classes of 3 names and all of them
#    at once, and the printing and fitting of the same tree timed apart,
#    against the size of the text.
# 2. On the real path under Wine: calls of vantrel-query.exe with the shipped
#    DLL on an idle machine, then with each count of EXTRA (default "1000
#    1500") idle Wine processes running, or as many as leave MIN_FREE_MB
#    (default 6,000) of memory available; all of them are ended afterwards.
#    1,000 processes of short names still fit the buffer; 1,500 do not.
#
#   bench/report_fitting.sh [CALLS]     (VANTREL_BUILD: the build tree, default build/)
#
# Writes bench/results/report_fitting.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_bench.sh"
calls="${1:-3}"
extra="${EXTRA:-1000 1500}"
min_free_mb="${MIN_FREE_MB:-6000}"

cmake --build "$VANTREL_BUILD" --target report_fitting_bench >/dev/null
fakes=$(timeout 900 "$bench_root/scripts/wine-run" "$VANTREL_BUILD/bench/report_fitting_bench.exe" "$calls" </dev/null | tr -d '\r')

bench_setup fitting
available_mb() { echo $(( $(sed -n 's/^MemAvailable: *\([0-9]*\) kB/\1/p' /proc/meminfo) / 1024 )); }

# One call: "wall-ms process-ms transform-ms listed units too-long-lines".
one_call() {
  rm -f "$work/device_log_debug.txt"
  local t0 t1
  t0=$(date +%s%N)
  (cd "$work" && timeout 300 "$bench_root/scripts/wine-run" ./vantrel-query.exe) >"$work/report.json"
  t1=$(date +%s%N)
  local log="$work/device_log_debug.txt"
  local process transform
  process=$(sed -n 's/^GetProcessInfo cost : \([0-9-]*\) ms.*/\1/p' "$log" | tr -d '\r')
  transform=$(sed -n 's/^Finish transforming char to wchar_t, cost : \([0-9-]*\) ms.*/\1/p' "$log" | tr -d '\r')
  local facts
  facts=$(python3 -c 'import json,sys; t=open(sys.argv[1],encoding="utf-8").read(); r=json.loads(t); print(r["process"]["process"]["count"], len(t.encode("utf-16-le"))//2, " ".join(r))' "$work/report.json")
  local lines
  lines=$(grep -c "report too long" "$log" || true)
  echo "$(( (t1 - t0) / 1000000 )) $process $transform $facts $lines"
}

median() { sort -n | sed -n "$(( (calls + 1) / 2 ))p"; }

measure() {
  local walls=() procs=() transforms=() last=""
  for _ in $(seq 1 "$calls"); do
    last=$(one_call)
    read -r wall process transform _ <<<"$last"
    walls+=("$wall"); procs+=("$process"); transforms+=("$transform")
  done
  read -r _ _ _ listed units s1 s2 s3 s4 s5 s6 lines <<<"$last"
  echo "$(printf '%s\n' "${walls[@]}" | median) $(printf '%s\n' "${procs[@]}" | median) $(printf '%s\n' "${transforms[@]}" | median) $(listed) $listed $units $lines $s1,$s2,$s3,$s4,$s5,$s6 | ${walls[*]}"
}

idle=$(measure)
echo "idle: $idle" >&2
baseline=$(echo "$idle" | cut -d' ' -f4)
idle_wall=$(echo "$idle" | cut -d' ' -f1)
started=0
busy_rows=()
ratios=()
for want in $extra; do
  while [ "$started" -lt "$want" ] && [ "$(available_mb)" -gt "$min_free_mb" ]; do
    batch=$(( want - started < 100 ? want - started : 100 ))
    start_children $(( started + batch ))
    started=$(( started + batch ))
    sleep 2
  done
  wait_until_listed $(( baseline + started ))
  free_at=$(available_mb)
  busy=$(measure)
  echo "with $started: $busy" >&2
  busy_rows+=("$started extra processes|$busy")
  ratios+=("$started extra processes: $(python3 -c "print('%.2f' % ($(echo "$busy" | cut -d' ' -f1) / max($idle_wall, 1)))")")
done

row() {
  local name=$1 data=$2
  read -r wall process transform running listed units lines sections _ rest <<<"$data"
  echo "| $name | $wall | $process | $transform | $running | $listed | $units | $lines | $sections |"
}
{
  echo "# A report too long for the result buffer: the cost of fitting it"
  echo
  echo "Measured by \`bench/report_fitting.sh\` on $(date -u +%Y-%m-%d), $(nproc) processors, load average"
  echo "$(cut -d' ' -f1-3 /proc/loadavg) at the end, $(wine --version 2>/dev/null || echo wine), commit $(git -C "$bench_root" rev-parse --short HEAD)."
  echo
  echo "## Over the fakes"
  echo
  echo "The best of $calls rounds per machine (bench/report_fitting_bench.cpp). \"Whole call\" is one"
  echo "\`RunQuery\` over the fakes of every subsystem, most of it the fakes' own work (the device class"
  echo "fake builds a list of every device of a class for each name looked up). The tree of the same"
  echo "machine is then printed once as it is, and fitted: printed, each section and every offered item"
  echo "measured once (a list inside another's item once more with it), the sections chosen, the common"
  echo "length chosen by bisection over prefix sums, the lists cut and the tree printed again. The"
  echo "fitting's nanoseconds per unit of the text before fitting stay flat from 5,000 processes to all"
  echo "the long lists at once (20,000 processes, 20,000 device names, 20,000 addresses, 2,000 audio"
  echo "endpoints, 6,000 classes): its cost grows with the report's size, no faster."
  echo
  echo "$fakes"
  echo
  echo "## On the real path under Wine"
  echo
  echo "$calls calls of vantrel-query.exe with the shipped DLL (fitted to the result buffer's 153,600"
  echo "units), on the machine as it was and then with idle Wine processes running"
  echo "(${extra} asked for; started while more than ${min_free_mb} MB stayed available, ${free_at} MB"
  echo "available during the last calls). Figures are medians in ms: the whole call as the host's caller"
  echo "sees it, the log's \"GetProcessInfo cost\" (with its one-second pause) and its \"Finish transforming"
  echo "char to wchar_t\" line, which holds the printing, the fitting and the conversion."
  echo
  echo "| machine | call ms | GetProcessInfo ms | printing and fitting ms | processes running | processes listed | report units | too-long lines | sections |"
  echo "|---|---|---|---|---|---|---|---|---|"
  row "idle" "$idle"
  for r in "${busy_rows[@]}"; do row "${r%%|*}" "${r#*|}"; done
  echo
  echo "Ratio of each call to the idle call: $(IFS=';'; echo "${ratios[*]}" | sed 's/;/; /g')."
  echo "Most of the extra time is the process section's own (every process opened three times, each a"
  echo "round trip to the wineserver, see process_section.md); printing and fitting stay a few milliseconds."
} >"$here/results/report_fitting.md"
cat "$here/results/report_fitting.md"
