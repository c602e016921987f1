#!/usr/bin/env bash
# Installs what is missing, builds both builds (32-bit in build/, 64-bit in
# build/x64/) and runs every test of each under Wine, the two builds side by
# side, each in its own prefix with its own wineserver. Each build's lines
# start with its name; each build's ctest runs up to VANTREL_JOBS tests at
# once (default: every processor). Arguments go to both builds' ctest:
#
#   scripts/test.sh [-R REGEX] [other ctest options]
#
# The tests need root: they make network namespaces, host names and Wine
# prefixes of their own.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "test: the tests need root (they make network namespaces, host names and Wine prefixes of their own): run sudo $0 $*" >&2
  exit 1
fi
export VANTREL_BUILD="${VANTREL_BUILD:-$ROOT/build}"
BUILD32="$VANTREL_BUILD"
BUILD64="$BUILD32/x64"
bash "$ROOT/scripts/build.sh"
jobs="${VANTREL_JOBS:-$(nproc)}"

# One build's tests in its own Wine session; its status is ctest's.
run_build() {
  local build=$1 status=0
  shift
  VANTREL_BUILD="$build" "$ROOT/scripts/wine-session.sh" start
  ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@" || status=$?
  VANTREL_BUILD="$build" "$ROOT/scripts/wine-session.sh" stop
  return "$status"
}

stop_all() {
  for pid in ${runs[@]+"${runs[@]}"}; do
    kill -- "$pid" 2>/dev/null || true
  done
  for build in "$BUILD32" "$BUILD64"; do
    VANTREL_BUILD="$build" "$ROOT/scripts/wine-session.sh" stop
  done
}
runs=()
trap stop_all INT TERM
for pair in "$BUILD32:32-bit" "$BUILD64:64-bit"; do
  build="${pair%:*}" name="${pair##*:}"
  { run_build "$build" "$@" 2>&1 | sed -u "s/^/$name | /"; } &
  runs+=("$!")
done
status=0
for pid in "${runs[@]}"; do
  wait "$pid" || status=1
done
runs=()
[ "$status" = 0 ] && echo "test: every test of both builds passed" || echo "test: a build's tests failed (see its lines above)" >&2
exit "$status"
