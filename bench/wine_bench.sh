# Sourced by the benchmarks: a work folder with the built DLL and host, one
# wineserver, and idle Wine processes to make a machine look busier.
# VANTREL_BUILD is the build tree whose Wine prefix runs them; the files come
# from its dist/ folder, or from VANTREL_BENCH_DIST (the 32-bit build's files
# in the 64-bit build's prefix: under WOW64).
#   bench_setup NAME      sets $work, copies Vantrel.dll and vantrel-query.exe there
#   start_children N      keeps N idle Wine processes running (ended on exit)
#   wait_until_listed N   waits (bounded) until the report lists N processes;
#                         $listed_now is the count last seen; fails, saying
#                         so, when the bound passes first
#   listed                the number of processes one report lists (or, shortened, says are running)
bench_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bench_root=$(dirname "$bench_here")
export VANTREL_BUILD="${VANTREL_BUILD:-$bench_root/build}"
bench_dist="${VANTREL_BENCH_DIST:-$VANTREL_BUILD/dist}"
bench_query="$bench_dist/vantrel-query.exe"
children=()

bench_cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${children[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}

bench_setup() {
  [ -f "$bench_query" ] || { echo "build vantrel-query first: $bench_query is missing" >&2; exit 1; }
  work=$(mktemp -d "/tmp/vantrel-bench-$1.XXXXXX")
  trap bench_cleanup EXIT
  i686-w64-mingw32-gcc -O2 -o "$work/idle_child.exe" "$bench_root/tests/support/idle_child.c"
  cp "$bench_dist/Vantrel.dll" "$bench_query" "$work/"
  "$bench_root/scripts/wine-session.sh" start
}

listed() {
  rm -f "$work/device_log_debug.txt"
  # A list shortened for length: the log's line gives the processes on the machine.
  (cd "$work" && timeout 120 "$bench_root/scripts/wine-run" ./vantrel-query.exe) |
    python3 -c 'import json, re, sys
count = json.load(sys.stdin)["process"]["process"]["count"]
with open(sys.argv[1], encoding="latin-1") as log:
    m = re.search(r"report too long, \d+ of (\d+) processes left out", log.read())
print(m.group(1) if m else count)' "$work/device_log_debug.txt"
}

start_children() {
  local want=$1
  while [ "${#children[@]}" -lt "$want" ]; do
    "$bench_root/scripts/wine-run" "$work/idle_child.exe" 900 </dev/null >/dev/null 2>&1 &
    children+=("$!")
  done
}

wait_until_listed() {
  listed_now=0
  for _ in $(seq 1 120); do
    listed_now=$(listed) || true
    listed_now=${listed_now:-0}
    [ "$listed_now" -ge "$1" ] && return 0
    sleep 1
  done
  echo "wait_until_listed: $listed_now processes listed, $1 wanted: not every idle process started" >&2
  return 1
}
