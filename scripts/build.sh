#!/usr/bin/env bash
# Installs what is missing, configures both build trees (32-bit in
# $VANTREL_BUILD, default build/, and 64-bit in its x64/) and builds TARGET
# in each (default: everything). Setup's progress goes to standard error,
# the build's to standard output.
#
#   scripts/build.sh [TARGET]
#
# VANTREL_JOBS sets how many jobs build at once (default: every processor).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD32="${VANTREL_BUILD:-$ROOT/build}"
BUILD64="$BUILD32/x64"
target=(${1:+--target "$1"})
bash "$ROOT/scripts/setup.sh" >&2
# No "Built target" line for every target, done or not: a build with nothing
# to do says next to nothing (CMake's TARGET_MESSAGES, in the sub-build too).
cmake -S "$ROOT" -B "$BUILD32" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
      -DCMAKE_TARGET_MESSAGES=OFF >/dev/null
cmake -S "$ROOT" -B "$BUILD64" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-x86_64.cmake" \
      -DVANTREL_BUILD32="$BUILD32" -DCMAKE_TARGET_MESSAGES=OFF >/dev/null
cmake --build "$BUILD32" -j"${VANTREL_JOBS:-$(nproc)}" "${target[@]}"
cmake --build "$BUILD64" -j"${VANTREL_JOBS:-$(nproc)}" "${target[@]}"
