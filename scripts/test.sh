#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: native, under the
# sanitizers, the Windows tests under Wine and the end-to-end tests.
# Ends with one summary line "N passed, N failed"; exits non-zero on any failure.
# At its end it stops the X displays and wineservers it started (--keep leaves
# them for the next run; scripts/run.sh --stop or winenv_down end them later).
#
# The suites run side by side in four lanes, each Wine lane on an X display and
# in a Wine prefix of its own (so that windows, focus, input and clipboard are
# never shared): the Windows tests, the window runtime (then again with the
# Chinese code page), the end-to-end tests, and the native suites with the
# fuzz, tidy and include checks. Each suite prints its result when it ends.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

usage() {
  cat <<'USAGE'
Usage: scripts/test.sh [--keep]
Installs what is missing, builds every build, runs every suite and ends with
"N passed, N failed".
  --keep   leave the Xvfb displays and wineservers it started running, so that
           the next run starts faster
  --help   this text
USAGE
}
keep=0
for arg in "$@"; do
  case "$arg" in
    --keep) keep=1 ;;
    --help|-h) usage; exit 0 ;;
    *) echo "scripts/test.sh: unknown argument: $arg" >&2; usage >&2; exit 2 ;;
  esac
done

started=$SECONDS
"$repo/scripts/install-deps.sh" || exit 1

# shellcheck source=winenv.sh
source "$repo/scripts/winenv.sh"
# shellcheck source=test-lanes.sh
source "$repo/scripts/test-lanes.sh"
# What ran before this command is left running at its end.
mapfile -t running_before < <(winenv_alive)
preparing=()
cleanup() {
  # What still runs of an interrupted run or of a failed build goes first.
  stop_trees "${preparing[@]}"
  lanes_stop
  [ "$keep" -eq 1 ] || winenv_down "${running_before[@]}"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The Wine environments ("SIZE [ENV [DPI]]"), made while the builds run.
environments=("1920x1080" "1920x1080 windows" "1920x1080 e2e" "1024x768 e2e" "1920x1080 e2e 144")
mkdir -p "$TAVELO_WINE_ROOT"
prepared=()
for entry in "${environments[@]}"; do
  read -r size env dpi <<<"$entry"
  name="$size${env:+-$env}${dpi:+-${dpi}dpi}"
  (
    export TAVELO_WINE_ENV=$env TAVELO_WINE_DPI=$dpi
    winenv_up "$size"
  ) >"$TAVELO_WINE_ROOT/prepare-$name.log" 2>&1 </dev/null &
  prepared+=("$!:$name")
  preparing+=("$!")
done

"$repo/scripts/build.sh" || exit 1
for entry in "${prepared[@]}"; do
  if ! wait "${entry%%:*}"; then
    echo "could not prepare the Wine environment ${entry#*:}:" >&2
    cat "$TAVELO_WINE_ROOT/prepare-${entry#*:}.log" >&2
    exit 1
  fi
done
preparing=()
echo "== built, Wine environments ready ($((SECONDS - started)) s)"

winenv_up 1920x1080 || { echo "could not prepare the Wine environment" >&2; exit 1; }
# The lanes share the Windows build tree: its test lists (each test program
# lists its tests under Wine) are made once here, not by each lane at once.
ctest --test-dir build/win32 -N >"$repo/build/test-lists.log" 2>&1

jobs=$(nproc)
lane_windows() {
  export TAVELO_WINE_ENV=windows
  winenv_up 1920x1080 || { lane_failed win32-runtime "no Wine environment"; return; }
  run_suite win32-runtime build/win32 -L runtime
  # The window tests again with the Chinese ANSI code page (936).
  TAVELO_CODEPAGE=936 winenv_locale
  run_suite win32-cp936 build/win32 -L runtime
}
lane_e2e() {
  export TAVELO_WINE_ENV=e2e
  winenv_up 1920x1080 || { lane_failed e2e "no Wine environment"; return; }
  run_suite e2e build/win32 -L e2e
}
lane_win32() {
  run_suite win32 build/win32 -j"$((jobs < 8 ? jobs : 8))" -LE 'e2e|runtime'
}
lane_native() {
  run_suite native build/native -j"$jobs"
  run_suite asan build/asan -j"$jobs"
  run_suite tsan build/tsan -j"$jobs" -L 'engine|seam'
  # Each fuzz target for a bounded time.
  run_script fuzz "$repo/scripts/fuzz.sh" "${TAVELO_FUZZ_SECONDS:-30}"
  # clang-tidy over the native build, one result per file.
  run_script tidy "$repo/scripts/tidy.sh"
  # Every include of src/ against the floors of the code.
  run_script includes "$repo/scripts/check-includes.sh"
}

lanes_start lane_e2e lane_windows lane_win32 lane_native
lanes_wait
lanes_summary win32 win32-runtime e2e win32-cp936 native asan tsan fuzz tidy includes
