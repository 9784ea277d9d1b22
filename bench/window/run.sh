#!/usr/bin/env bash
# Window benchmarks under Wine: start-up from outside and by phase, the CPU
# of DelayWithEvents, the catalogue at scale, what the system controls cost,
# and the catalogue's fetches from the service's side beside curl
# (fetch_bench.sh). Builds into build/bench-win32 and prints tables of
# medians; the raw output is kept in build/bench-win32/results.txt.
# Usage: bench/window/run.sh [STARTS] [RUNS]   (defaults 10 and 10)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
starts=${1:-10}
runs=${2:-10}
build="$repo/build/bench-win32"

[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw32.cmake" \
    -DTAVELO_WERROR=ON >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target TaveloBench TaveloBenchSilent empty_window startup_driver \
  startup_phases delay_cpu catalogue_window control_costs catalogue_fetches >"$build.build.log" 2>&1 ||
  { grep -v -E '^\[ *[0-9]+%\]' "$build.build.log" | tail -40; exit 1; }

# A prefix of its own: its wineserver then serves the benchmarks alone, and
# no test running meanwhile shares its CPU figures.
export TAVELO_WINE_ROOT=${TAVELO_WINE_ROOT:-$repo/build/bench-wine}
# shellcheck source=../../scripts/winenv.sh
source "$repo/scripts/winenv.sh"
winenv_up 1920x1080

bench="$build/bench"
out="$build/results.txt"
: >"$out"
say() { echo "$@" | tee -a "$out"; }

# The wineserver of this prefix, for the CPU it spends on the waiting thread.
server_pid=""
for pid in $(pgrep -x 'wineserver(64)?' || true); do
  if { tr "\0" "\n" <"/proc/$pid/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; } 2>/dev/null; then
    server_pid=$pid
  fi
done

say "== start-up from outside: CreateProcess to visible \"Tavelo\" window, $starts starts"
say "$(printf '%-44s %10s %10s %10s' measure median min max)"
wine "$bench/startup_driver.exe" "$(winepath -w "$build/bin/TaveloBench.exe")" "$starts" \
  "TaveloBench (service port refuses)" | tee -a "$out"
wine "$bench/startup_driver.exe" "$(winepath -w "$bench/empty_window.exe")" "$starts" \
  "empty window (Wine's floor)" | tee -a "$out"

say ""
say "== start-up with a silent service host (accepts, never answers): both windows visible, $starts starts"
say "$(printf '%-44s %10s %10s %10s' measure median min max)"
# The silent host: takes every connection and holds it without a word.
python3 -c '
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 18792))
s.listen(64)
held = []
while True:
    held.append(s.accept()[0])
' </dev/null >/dev/null 2>&1 &
silent_pid=$!
sleep 0.5
wine "$bench/startup_driver.exe" "$(winepath -w "$build/bin/TaveloBenchSilent.exe")" "$starts" \
  "TaveloBench, silent host, both windows" both | tee -a "$out"
kill "$silent_pid" 2>/dev/null || true

say ""
say "== start-up by phase, in-process, median of $starts processes"
phases=$(mktemp)
trap 'rm -f "$phases"' EXIT
for _ in $(seq "$starts"); do
  wine "$bench/startup_phases.exe" >>"$phases"
done
python3 - "$phases" <<'PY' | tee -a "$out"
import statistics, sys
order, values = [], {}
for line in open(sys.argv[1], encoding="utf-8"):
    name, _, ms = line.rstrip("\n").partition("\t")
    if not ms:
        continue
    if name not in values:
        order.append(name)
        values[name] = []
    values[name].append(float(ms))
print(f"{'phase':<44} {'median':>10} {'min':>10} {'max':>10}")
for name in order:
    v = values[name]
    print(f"{name:<44} {statistics.median(v):10.3f} {min(v):10.3f} {max(v):10.3f}  ms  (n={len(v)})")
PY

say ""
say "== DelayWithEvents(1000) on an idle UI thread, $runs runs"
wine "$bench/delay_cpu.exe" "$runs" $server_pid | tee -a "$out"

say ""
say "== catalogue at scale, $runs runs"
wine "$bench/catalogue_window.exe" "$runs" | tee -a "$out"

say ""
say "== system controls under Wine, 3 runs"
wine "$bench/control_costs.exe" 3 | tee -a "$out"

say ""
"$repo/bench/window/fetch_bench.sh" "$runs" | tee -a "$out"
