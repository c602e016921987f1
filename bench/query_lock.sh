#!/usr/bin/env bash
# One call's cost with the lock that keeps calls from overlapping, against
# the same library built without it, for both builds under Wine. Both DLLs
# are built here from this tree's sources by the shipped files' toolchain
# (win32 thread model, static runtime); the second has the two lines that
# take and leave the lock removed. calling_rules_host.exe times each call
# from the host (QueryPerformanceCounter), in one process per DLL, the two
# DLLs taking turns; the figure is the median call.
#
#   bench/query_lock.sh [CALLS]     (VANTREL_BUILD: the 32-bit build tree,
#                                    default build/; the 64-bit one is its x64/)
#
# Writes bench/results/query_lock.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
calls="${1:-10}"
build="${VANTREL_BUILD:-$root/build}"
out="$root/bench/results/query_lock.md"
work=$(mktemp -d /tmp/vantrel-bench-lock.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The sources as they are, and a copy without the lock.
mkdir -p "$work/locked/tests/library"
cp -r "$root/CMakeLists.txt" "$root/src" "$root/include" "$root/cmake" "$root/tools" "$root/viewer" "$work/locked/"
cp "$root/tests/library/baseline_vantrel.cpp" "$work/locked/tests/library/"
cp -r "$work/locked" "$work/unlocked"
entry="$work/unlocked/src/report/detect_query.cpp"
grep -v -e 'EnterCriticalSection(&QueryLock);' -e 'LeaveCriticalSection(&QueryLock);' "$root/src/report/detect_query.cpp" >"$entry"
removed=$(($(wc -l <"$root/src/report/detect_query.cpp") - $(wc -l <"$entry")))
[ "$removed" -eq 2 ] || { echo "expected to remove the lock's two lines from detect_query.cpp, removed $removed" >&2; exit 1; }

build_dll() {  # variant toolchain-file bits
  cmake -S "$work/$1" -B "$work/$1-$3" -DCMAKE_TOOLCHAIN_FILE="$work/$1/cmake/mingw-win32-threads.cmake" \
    -DVANTREL_TOOLCHAIN="$work/$1/cmake/$2" -DCMAKE_BUILD_TYPE=Release -DVANTREL_CJSON_DIR="$root/.deps/cjson" \
    -DVANTREL_DIST_DIR="$work/$1-$3/dist" -DVANTREL_DIST_SUBBUILD=OFF -DVANTREL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$work/$1-$3" --target Vantrel -j"${VANTREL_JOBS:-4}" >/dev/null
}

median_us() {  # file
  tr -d '\r' <"$1" | sed -n 's/^call [0-9]*: us=\([0-9]*\)$/\1/p' | sort -n |
    awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'
}

row() {  # label build-tree bits
  local tree=$2 host="$2/tests/calling_rules_host.exe" half=$(((calls + 1) / 2))
  [ -f "$host" ] || { echo "build the tests first: $host is missing" >&2; exit 1; }
  VANTREL_BUILD="$tree" "$root/scripts/wine-session.sh" start
  mkdir -p "$work/run-$3"
  : >"$work/run-$3/locked.txt"
  : >"$work/run-$3/unlocked.txt"
  for _ in 1 2; do
    for variant in locked unlocked; do
      (cd "$work/run-$3" && VANTREL_BUILD="$tree" timeout 600 "$root/scripts/wine-run" "$host" time \
         "Z:$(echo "$work/$variant-$3/dist/Vantrel.dll" | tr / '\\')" "$half" </dev/null >>"$variant.txt" 2>/dev/null)
    done
  done
  VANTREL_BUILD="$tree" "$root/scripts/wine-session.sh" stop
  local with without
  with=$(median_us "$work/run-$3/locked.txt")
  without=$(median_us "$work/run-$3/unlocked.txt")
  echo "| $1 | $((half * 2)) | $with | $without | $(python3 -c "print('%.4f' % ($with / $without))") |"
}

for variant in locked unlocked; do
  build_dll "$variant" mingw-i686.cmake 32
  build_dll "$variant" mingw-x86_64.cmake 64
done
rows=$(row "32-bit" "$build" 32; row "64-bit" "$build/x64" 64)

{
  echo "# The lock around a call: cost of one call with it and without it"
  echo
  echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end,"
  echo "$(wine --version 2>/dev/null || echo 'wine'), commit $(git -C "$root" rev-parse --short HEAD), by bench/query_lock.sh."
  echo
  echo "Each row: calls of \`detect_query\` from one thread, timed by the host around the call"
  echo "(calling_rules_host.exe time), half of them in one process per DLL and then the other half"
  echo "again, the two DLLs taking turns; medians in microseconds. \"without\" is this tree's"
  echo "library with the two lines that take and leave the lock removed, built the same way."
  echo
  echo "| build | calls each | with the lock us | without us | ratio |"
  echo "|---|---|---|---|---|"
  echo "$rows"
  echo
  echo "A call that no other call holds up takes the lock at once (one interlocked operation"
  echo "each way), against a call of over a second, most of it the CPU measurement's pause; the"
  echo "ratio is that of two medians of a few calls, so its distance from 1 is the calls' own"
  echo "spread, not the lock's cost."
} >"$out"
echo "wrote $out"
cat "$out"
