#!/usr/bin/env bash
# The catalogue's three fetches (the generated catalogue of 20 000 entries,
# 2.36 MB) timed from the service's side: from the arrival of the first
# request to the client's close after the last byte of the third reply. The
# program's fetch under Wine and curl, against the same service in the same
# run. Prints min / median / worst of RUNS runs each.
# Usage: bench/window/fetch_bench.sh [RUNS] [EARLIER-CLIENT.exe]   (default 10)
# An earlier build of catalogue_fetches.exe, when given, is measured too.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-10}
earlier=${2:-}
build="$repo/build/bench-win32"
port=18793

[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw32.cmake" \
    -DTAVELO_WERROR=ON >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j8 --target catalogue_fetches >"$build.fetch-build.log" 2>&1 ||
  { grep -v -E '^\[ *[0-9]+%\]' "$build.fetch-build.log" | tail -40; exit 1; }

export TAVELO_WINE_ROOT=${TAVELO_WINE_ROOT:-$repo/build/bench-wine}
# shellcheck source=../../scripts/winenv.sh
source "$repo/scripts/winenv.sh"
winenv_up 1920x1080

work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

client="$build/bench/catalogue_fetches.exe"
wine "$client" write "$(winepath -w "$work")"
log="$work/fetches.log"
python3 "$repo/bench/window/fetch_timing_server.py" "$port" "$work" "$log" </dev/null >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.05
done
sleep 0.2
: >"$log"

base="http://127.0.0.1:$port"
# Each client's lines of the log, three a run.
measure() {
  local name=$1 first=$2 last=$3
  sed -n "${first},${last}p" "$log" | python3 -c '
import statistics, sys
name = sys.argv[1]
rows = [line.split("\t") for line in sys.stdin if line.strip()]
runs = []
for i in range(0, len(rows) - 2, 3):
    paths = [r[0] for r in rows[i:i + 3]]
    if paths != ["/zaixian.txt", "/zaixian1.txt", "/liebiao.txt"]:
        sys.exit(f"{name}: run {i // 3} came as {paths}")
    runs.append((float(rows[i + 2][2]) - float(rows[i][1])) * 1000)
print(f"{name:<44} {min(runs):8.1f} {statistics.median(runs):8.1f} {max(runs):8.1f}  ms  (n={len(runs)})")
print(" " * 44 + " runs: " + " ".join(f"{r:.1f}" for r in runs))
' "$name"
}

echo "== the catalogue's three fetches (2.36 MB), first request to last byte read, from the service's side"
printf '%-44s %8s %8s %8s\n' client min median worst
# A warm-up each, as for curl's first run.
wine "$client" fetch "$base" 1 >/dev/null
[ -n "$earlier" ] && wine "$earlier" fetch "$base" 1 >/dev/null
: >"$log"
wine "$client" fetch "$base" "$runs" >"$work/inside.txt"
tavelo_lines=$(wc -l <"$log")
for _ in $(seq "$runs"); do
  curl -s -o /dev/null -o /dev/null -o /dev/null "$base/zaixian.txt" "$base/zaixian1.txt" "$base/liebiao.txt"
  sleep 0.2
done
curl_lines=$(wc -l <"$log")
measure "the program's fetch (WinINet under Wine)" 1 "$tavelo_lines"
measure "curl" "$((tavelo_lines + 1))" "$curl_lines"
if [ -n "$earlier" ]; then
  wine "$earlier" fetch "$base" "$runs" >/dev/null
  measure "earlier build: $(basename "$earlier")" "$((curl_lines + 1))" '$'
fi
sed 's/^/  /' "$work/inside.txt"
