#!/usr/bin/env bash
# Installs what is missing, builds both builds (32-bit in build/, 64-bit in
# build/x64/) and runs every test of each under Wine, each build in its own
# prefix.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export VANTREL_BUILD="${VANTREL_BUILD:-$ROOT/build}"
BUILD64="$VANTREL_BUILD/x64"
bash "$ROOT/scripts/build.sh"
# One build after the other, each with its own wineserver: a Wine prefix
# being set up or tested beside the first build's tests made some of their
# programs hang on exit.
status=0
for build in "$VANTREL_BUILD" "$BUILD64"; do
  echo "== $build"
  export VANTREL_BUILD="$build"
  trap '"$ROOT/scripts/wine-session.sh" stop' EXIT
  "$ROOT/scripts/wine-session.sh" start
  ctest --test-dir "$build" --output-on-failure -j"${VANTREL_JOBS:-$(nproc)}" "$@" || status=$?
  "$ROOT/scripts/wine-session.sh" stop
  trap - EXIT
done
exit "$status"
