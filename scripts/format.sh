#!/usr/bin/env bash
# Lays out the project's C and C++ files by .clang-format (Debian 12's
# clang-format 14, which scripts/setup.sh installs); cJSON and GoogleTest keep
# their own layout.
#
#   scripts/format.sh           rewrite the files in place
#   scripts/format.sh --check   change nothing; name each file laid out otherwise and fail
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
command -v clang-format >/dev/null || { echo "format: no clang-format; run scripts/setup.sh" >&2; exit 1; }
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'tools/*.h' 'tests/*.cpp' 'tests/*.h' 'tests/*.c' \
                                  'bench/*.cpp' 'bench/*.h' 'include/*.h' 'examples/*.c' 'examples/*.cpp' 'examples/*.h')
[ ${#files[@]} -gt 0 ] || { echo "format: git lists no source files here" >&2; exit 1; }
if [ "${1:-}" = "--check" ]; then
  status=0
  for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" 2>/dev/null || { echo "format: $f is not laid out by .clang-format (scripts/format.sh rewrites it)"; status=1; }
  done
  exit "$status"
fi
clang-format -i "${files[@]}"
