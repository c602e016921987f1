#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Wine.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export VANTREL_BUILD="${VANTREL_BUILD:-$ROOT/build}"
bash "$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$VANTREL_BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$VANTREL_BUILD" -j"$(nproc)"
"$ROOT/scripts/wine-session.sh" start
trap '"$ROOT/scripts/wine-session.sh" stop' EXIT
ctest --test-dir "$VANTREL_BUILD" --output-on-failure -j"$(nproc)" "$@"
