#!/usr/bin/env bash
# start|stop one persistent wineserver, with Wine's own services already
# running, for a run of tests: each program then pays Wine's start-up once,
# and no service started on the way holds a test runner's output pipe open.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
case "${1:-}" in
  start)
    wineserver -p </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    ;;
  stop) wineserver -k </dev/null >/dev/null 2>&1 || true ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
