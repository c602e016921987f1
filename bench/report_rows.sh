#!/usr/bin/env bash
# One build's rows of bench/report.sh: the whole call per stage from the
# diagnostic log with 0, 100 and 300 extra idle Wine processes, as Markdown
# table rows "| extra | LABEL | processes listed | ... |" on standard output.
# Stops when the report does not come to list the processes a row is for.
#
#   bench/report_rows.sh LABEL CALLS
#   (VANTREL_BUILD: the build tree whose prefix runs it; VANTREL_BENCH_DIST:
#    the files to run, default $VANTREL_BUILD/dist)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_bench.sh"
label="$1"
calls="$2"
counts=(0 100 300)
bench_setup report

baseline=$(listed)
for n in "${counts[@]}"; do
  start_children "$n"
  wait_until_listed "$((baseline + n))"
  rm -f "$work/device_log_debug.txt"
  (cd "$work" && timeout 600 "$bench_root/scripts/wine-run" ./vantrel-query.exe --repeat "$((calls + 1))" --stats \
     >/dev/null 2>"$work/stats.txt")
  figures=$(python3 "$here/report_stages.py" "$work/device_log_debug.txt" "$work/stats.txt" 1)
  echo "$label extra=$n listed=$listed_now $figures" >&2
  python3 -c '
import json, sys
label, n, listed, f = sys.argv[1], sys.argv[2], sys.argv[3], json.loads(sys.argv[4])
s = f["stages"]
order = ["GetMediaDeviceInfo", "GetProcessInfo", "GetCoreDeviceInfo", "GetOSSystemInfo", "GetNetInfo", "GetAllDeviceInfo"]
cells = [str(s.get(k, "-")) for k in order]
print("| %s | %s | %s | %s | %s | %s | %.1f |" % (n, label, listed, f["total"], f["beyond_pause"], " | ".join(cells),
                                                 f["peak_working_set"] / 1048576))
' "$label" "$n" "$listed_now" "$figures"
done
"$bench_root/scripts/wine-session.sh" stop
