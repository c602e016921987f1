#!/usr/bin/env bash
# Time of one whole call beyond the one-second pause, per stage from the
# diagnostic log, on the default Wine machine and with 100 and 300 extra
# idle processes; the DLL's file size; the peak working set of the host.
# Figures are medians over CALLS calls in one host process after one warm-up
# call.
#
#   bench/report.sh [CALLS]     (VANTREL_BUILD: the build tree, default build/)
#
# Writes bench/results/report.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_bench.sh"
calls="${1:-5}"
counts=(0 100 300)
bench_setup report

baseline=$(listed)
rows=()
peaks=()
for n in "${counts[@]}"; do
  start_children "$n"
  wait_until_listed "$((baseline + n))"
  rm -f "$work/device_log_debug.txt"
  (cd "$work" && timeout 600 "$bench_root/scripts/wine-run" ./vantrel-query.exe --repeat "$((calls + 1))" --stats \
     >/dev/null 2>"$work/stats.txt")
  figures=$(python3 "$here/report_stages.py" "$work/device_log_debug.txt" "$work/stats.txt" 1)
  echo "extra=$n $figures" >&2
  rows+=("$(python3 -c '
import json, sys
n, f = sys.argv[1], json.loads(sys.argv[2])
s = f["stages"]
order = ["GetMediaDeviceInfo", "GetProcessInfo", "GetCoreDeviceInfo", "GetOSSystemInfo", "GetNetInfo", "GetAllDeviceInfo"]
cells = [str(s.get(k, "-")) for k in order]
print("| %s | %s | %s | %s | %.1f |" % (n, f["total"], f["beyond_pause"], " | ".join(cells), f["peak_working_set"] / 1048576))
' "$n" "$figures")")
done

dll_bytes=$(stat -c %s "$VANTREL_BUILD/dist/Vantrel.dll")
{
  echo "# Whole call: cost per stage"
  echo
  echo "Measured by \`bench/report.sh\` on $(date -u +%Y-%m-%d), $(nproc) processors,"
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end, $(wine --version 2>/dev/null || echo 'Wine ?')."
  echo "Each row: the median of $calls calls in one vantrel-query.exe process (after one warm-up call),"
  echo "with that many extra idle Wine processes running. Milliseconds from the diagnostic log (clock());"
  echo "\"beyond pause\" is the whole call less the 1000 ms CPU sampling pause; the peak working set is"
  echo "that of vantrel-query.exe over all its calls."
  echo
  echo "| extra processes | whole call ms | beyond pause ms | media | process | coreDevice | system | net | devices | peak working set MiB |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "Vantrel.dll: $dll_bytes bytes ($(python3 -c "print('%.1f' % ($dll_bytes / 1024))") KiB), statically linked runtime."
} > "$here/results/report.md"
cat "$here/results/report.md"
