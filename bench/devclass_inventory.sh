#!/usr/bin/env bash
# The device class inventory's cost for one class of 10, 100, 1000 (and 3000)
# present devices through the fake setup API, run under Wine; writes
# bench/results/devclass_inventory.md. Usage: bench/devclass_inventory.sh [device counts...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export VANTREL_BUILD="${VANTREL_BUILD:-$root/build}"
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10 100 1000 3000)
out="$root/bench/results/devclass_inventory.md"
mkdir -p "$(dirname "$out")"

cmake --build "$VANTREL_BUILD" --target devclass_inventory_bench >/dev/null
table=$(timeout 900 "$root/scripts/wine-run" "$VANTREL_BUILD/bench/devclass_inventory_bench.exe" "${counts[@]}" </dev/null | tr -d '\r')

{
  echo "# Device class inventory: cost of one class of n devices"
  echo
  echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, $(uname -m), $(wine --version 2>/dev/null || echo 'wine'),"
  echo "commit $(git -C "$root" rev-parse --short HEAD), by bench/devclass_inventory.sh."
  echo
  echo "One walk of \`GetAllDeviceInfo\` over a machine with a single setup class of n present"
  echo "devices, through the in-memory fake of the setup API (tests/devclass), with a clock that"
  echo "never passes the limit. Listing n devices takes n + 1 name lookups, and each lookup"
  echo "resolves the class by name and builds a list of all n devices, so a walk costs in the"
  echo "order of n squared device records."
  echo
  echo "$table"
  echo
  echo "The last column scales each row's time by n squared up to \`QUERY_TIME_LIMIT_MS\`"
  echo "(28,000 ms); the largest rows are the ones to read, the small ones are dominated by"
  echo "fixed costs. The limit counts from the start of the whole query, so the collectors"
  echo "before the inventory (at least one second for the CPU measurement) come off it first."
  echo "These figures are the inventory's own cost over a platform that answers from memory;"
  echo "on a real machine every lookup also pays the setup API's class resolution and device"
  echo "list building, so the limit bites at a smaller class than the last column says."
} >"$out"
echo "wrote $out"
cat "$out"
