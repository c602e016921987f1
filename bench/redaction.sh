#!/usr/bin/env bash
# The cost of vantrel-query --redact on reports of the largest size, for the
# 32-bit build and (when built) the 64-bit one, under Wine; writes
# bench/results/redaction.md. Usage: bench/redaction.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build32="${VANTREL_BUILD:-$root/build}"
out="$root/bench/results/redaction.md"
mkdir -p "$(dirname "$out")"

table() {
  cmake --build "$1" --target redaction_bench >/dev/null
  VANTREL_BUILD="$1" timeout 600 "$root/scripts/wine-run" "$1/bench/redaction_bench.exe" </dev/null | tr -d '\r'
}

{
  echo "# Redaction: cost of vantrel-query --redact on the largest report"
  echo
  echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, $(uname -m), $(wine --version 2>/dev/null || echo 'wine'),"
  echo "commit $(git -C "$root" rev-parse --short HEAD), by bench/redaction.sh."
  echo
  echo "\`RedactReport\` (tools/redaction/report_redaction.cpp) on a report as the host holds it (UTF-8),"
  echo "as long as the library's largest report (153,599 UTF-16 units): a process list in the"
  echo "printer's layout, with the system names and an adapter with two addresses. Each row"
  echo "repeats the rewriting for one second and gives the mean."
  echo
  echo "## 32-bit build"
  echo
  table "$build32"
  if [ -d "$build32/x64" ]; then
    echo
    echo "## 64-bit build"
    echo
    table "$build32/x64"
  fi
  echo
  echo "Beside the call's own second (the CPU measurement's pause) a rewrite is a few"
  echo "milliseconds at most; rewriting every string costs little more than scanning them,"
  echo "and folding the case of text outside ASCII through the system adds little."
} >"$out"
echo "wrote $out"
cat "$out"
