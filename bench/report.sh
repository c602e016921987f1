#!/usr/bin/env bash
# Time of one whole call beyond the one-second pause, per stage from the
# diagnostic log, on the default Wine machine and with 100 and 300 extra
# idle processes, for both builds side by side: the 32-bit build in its
# 32-bit prefix, the 64-bit build in its 64-bit prefix and the 32-bit build
# under WOW64 in that same 64-bit prefix; the DLLs' file sizes; the peak
# working set of the host. Figures are medians over CALLS calls in one host
# process after one warm-up call.
#
#   bench/report.sh [CALLS]     (VANTREL_BUILD: the 32-bit build tree, default
#                                build/; the 64-bit one is its x64/)
#
# Writes bench/results/report.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
calls="${1:-5}"
build="${VANTREL_BUILD:-$root/build}"
build64="$build/x64"

# A build whose rows could not be measured stops the whole table.
rows=$( {
  VANTREL_BUILD="$build" "$here/report_rows.sh" "32-bit" "$calls" &&
  VANTREL_BUILD="$build64" "$here/report_rows.sh" "64-bit" "$calls" &&
  VANTREL_BUILD="$build64" VANTREL_BENCH_DIST="$build/dist" "$here/report_rows.sh" "32-bit under WOW64" "$calls"
} | sort -t'|' -k2,2n -s)

size_line() {
  local bytes
  bytes=$(stat -c %s "$2/dist/Vantrel.dll")
  echo "- $1 Vantrel.dll: $bytes bytes ($(python3 -c "print('%.1f' % ($bytes / 1024))") KiB), statically linked runtime."
}

{
  echo "# Whole call: cost per stage, both builds"
  echo
  echo "Measured by \`bench/report.sh\` on $(date -u +%Y-%m-%d), $(nproc) processors,"
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end, $(wine --version 2>/dev/null || echo 'Wine ?')."
  echo "Each row: the median of $calls calls in one vantrel-query.exe process (after one warm-up call),"
  echo "with that many extra idle Wine processes running (\"processes listed\": what the report listed once"
  echo "they had all started). Milliseconds from the diagnostic log (clock());"
  echo "\"beyond pause\" is the whole call less the 1000 ms CPU sampling pause; the peak working set is"
  echo "that of vantrel-query.exe over all its calls. The 32-bit build runs in a 32-bit prefix; the"
  echo "64-bit build, and the 32-bit build under WOW64, in one 64-bit prefix."
  echo
  echo "| extra processes | build | processes listed | whole call ms | beyond pause ms | media | process | coreDevice | system | net | devices | peak working set MiB |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
  printf '%s\n' "$rows"
  echo
  size_line "32-bit" "$build"
  size_line "64-bit" "$build64"
} > "$here/results/report.md"
cat "$here/results/report.md"
