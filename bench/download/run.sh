#!/usr/bin/env bash
# Download benchmark: a 200 MiB file from a private nginx on 127.0.0.1 into
# tmpfs, fetched by curl, aria2c, axel and tavelo-download, uncapped and with
# limit_rate 20m (min, median and worst of each tool); tavelo-download's speed
# limit at 100 kB/s and 10 MB/s over 1 and 5 connections; its peak anonymous
# memory. Writes the tables to bench/download/RESULTS.md (keeping the
# wide-area part of wan.sh from its "# Wide-area" heading on). Holds
# /tmp/tavelo-bench.lock while it measures.
# Usage: bench/download/run.sh [runs]   (default 10)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-10}
[ "${TAVELO_BENCH_LOCKED:-}" = 1 ] ||
  exec env TAVELO_BENCH_LOCKED=1 flock /tmp/tavelo-bench.lock "$0" "$@"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY

command -v aria2c >/dev/null && command -v axel >/dev/null ||
  TAVELO_EXTRA_PACKAGES="aria2 axel" "$repo/scripts/install-deps.sh"

build="$repo/build/bench-download"
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVELO_WERROR=ON >/dev/null
cmake --build "$build" --target tavelo-download -j"$(nproc)" >/dev/null
tavelo="$build/src/download/tavelo-download"

work=$(mktemp -d /dev/shm/tavelo-bench.XXXXXX)
nginx_pid=""
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/www" "$work/tmp" "$work/out"
chmod 755 "$work" "$work/www"  # nginx workers may run as another user
head -c $((200 * 1024 * 1024)) /dev/urandom >"$work/www/big.bin"
head -c $((1024 * 1024)) /dev/urandom >"$work/www/limit_1m.bin"
head -c $((20 * 1024 * 1024)) /dev/urandom >"$work/www/limit_20m.bin"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -e "s|@DIR@|$work|g" -e "s|@PORT@|$port|g" "$repo/bench/download/nginx.conf.in" >"$work/nginx.conf"
/usr/sbin/nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" &
nginx_pid=$!
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$port/" && break
  sleep 0.05
done

python3 "$repo/bench/download/measure.py" "$port" "$work/www/big.bin" "$work/out" "$tavelo" "$runs" |
  tee "$repo/bench/download/RESULTS.md.new"
results="$repo/bench/download/RESULTS.md"
{
  echo "# Download benchmark results"
  echo
  echo "Measured by bench/download/run.sh on $(date -u +%Y-%m-%d) ($(nproc) CPUs)."
  echo
  cat "$repo/bench/download/RESULTS.md.new"
  # The wide-area tables (wan.sh) stay as they were.
  if [ -f "$results" ] && grep -q '^# Wide-area' "$results"; then
    echo
    sed -n '/^# Wide-area/,$p' "$results"
  fi
} >"$results.next"
mv "$results.next" "$results"
rm -f "$repo/bench/download/RESULTS.md.new"
