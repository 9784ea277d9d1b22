#!/usr/bin/env bash
# Installs what is missing, builds Tavelo.exe and starts it under Wine with
# the sample service. See usage below.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<'USAGE'
Usage: scripts/run.sh [--keep | --stop | --help]
Builds Tavelo.exe (build/win32/bin), starts the sample service on
127.0.0.1:8765 and the program under Wine.
  With an X display ($DISPLAY) the program opens there and the command waits
  until it ends. Without one it runs under Xvfb: the command saves a
  screenshot and prints its path.
  At its end the command stops the program, the service, the wineserver and
  the Xvfb it started.
  --keep   leave them running (the program too, under Xvfb)
  --stop   stop what an earlier --keep left running
  --help   this text
Environment:
  TAVELO_SERVICE_PORT   the service's port (default 8765); Tavelo.exe is
                        built for the port it is given
USAGE
}

keep=0
stop_only=0
for arg in "$@"; do
  case "$arg" in
    --keep) keep=1 ;;
    --stop) stop_only=1 ;;
    --help|-h) usage; exit 0 ;;
    *) echo "scripts/run.sh: unknown argument: $arg" >&2; usage >&2; exit 2 ;;
  esac
done

port=${TAVELO_SERVICE_PORT:-8765}
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "scripts/run.sh: TAVELO_SERVICE_PORT must be a port number, not '$port'" >&2
  exit 2
fi
build=${TAVELO_RUN_BUILD_DIR:-$repo/build/win32}
exe="$build/bin/Tavelo.exe"
export TAVELO_SERVICE_PORT=$port TAVELO_SERVICE_EXE=$exe
export TAVELO_SERVICE_STATE=${TAVELO_SERVICE_STATE:-$repo/build/service}
# The run's Wine environments are its own: ending them never touches a test run.
export TAVELO_WINE_ROOT=${TAVELO_RUN_WINE_ROOT:-$repo/build/wine-run}
desktop_prefix="$TAVELO_WINE_ROOT/desktop/prefix"

stop_desktop_server() {
  [ -d "$desktop_prefix" ] && WINEPREFIX="$desktop_prefix" wineserver -k 2>/dev/null
  return 0
}

if [ "$stop_only" -eq 1 ]; then
  # shellcheck source=winenv.sh
  source "$repo/scripts/winenv.sh"
  winenv_down
  stop_desktop_server
  "$repo/scripts/service.sh" stop
  exit 0
fi

"$repo/scripts/install-deps.sh"

# Only the program: the build tree's tests and benchmarks stay unbuilt.
host="127.0.0.1:$port"
if [ ! -f "$build/CMakeCache.txt" ]; then
  mkdir -p "$build"
  cmake -S "$repo" -B "$build" -DTAVELO_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw32.cmake" \
    -DTAVELO_SERVICE_HOST="$host" >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
elif ! grep -qx "TAVELO_SERVICE_HOST:STRING=$host" "$build/CMakeCache.txt"; then
  echo "building Tavelo.exe for the service at $host"
  cmake "$build" -DTAVELO_SERVICE_HOST="$host" >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
fi
echo "== build Tavelo.exe"
if ! cmake --build "$build" --target Tavelo -j"$(nproc)" >"$build/run-build.log" 2>&1; then
  grep -v -E '^\[ *[0-9]+%\]' "$build/run-build.log" | tail -40
  echo "build failed" >&2
  exit 1
fi

# shellcheck source=winenv.sh
source "$repo/scripts/winenv.sh"
mapfile -t running_before < <(winenv_alive)
started_service=0
app=""
cleanup() {
  set +e
  if [ -n "$app" ]; then
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
  fi
  winenv_down "${running_before[@]}"
  stop_desktop_server
  [ "$started_service" -eq 1 ] && "$repo/scripts/service.sh" stop >/dev/null
  return 0
}
[ "$keep" -eq 1 ] || trap cleanup EXIT

# The sample service, which this build talks to.
if ! "$repo/scripts/service.sh" status >/dev/null 2>&1; then
  "$repo/scripts/service.sh" start
  started_service=1
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # The user's desktop: a prefix of its own, managed by the user's window manager.
  winenv_locale
  export WINEARCH=win32 WINEPREFIX="$desktop_prefix" WINEDEBUG=-all
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d"
  mkdir -p "$WINEPREFIX"
  [ -f "$WINEPREFIX/.tavelo-fonts" ] || { winenv_fonts && touch "$WINEPREFIX/.tavelo-fonts"; }
  [ -f "$WINEPREFIX/.tavelo-wine-fonts" ] || { winenv_wine_fonts && touch "$WINEPREFIX/.tavelo-wine-fonts"; }
  cd "$(dirname "$exe")"
  wine "$exe" || true
  exit 0
fi

winenv_up 1920x1080
shot="$repo/build/screenshots/run.png"
mkdir -p "$(dirname "$shot")"
cd "$(dirname "$exe")"
wine "$exe" </dev/null >/dev/null 2>&1 &
app=$!
for _ in $(seq 1 100); do
  xdotool search --name '^Tavelo$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1.5
/usr/bin/import -window root "png:$shot"
echo "screenshot: $shot"
if [ "$keep" -eq 1 ]; then
  echo "Tavelo.exe runs on DISPLAY=$DISPLAY (pid $app); end it and the rest with: scripts/run.sh --stop"
fi
