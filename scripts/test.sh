#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: native, under the
# sanitizers, the Windows tests under Wine and the end-to-end tests.
# Ends with one summary line "N passed, N failed"; exits non-zero on any failure.
# At its end it stops the X displays and wineservers it started (--keep leaves
# them for the next run; scripts/run.sh --stop or winenv_down end them later).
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

"$repo/scripts/install-deps.sh" || exit 1
"$repo/scripts/build.sh" || exit 1

# shellcheck source=winenv.sh
source "$repo/scripts/winenv.sh"
# What ran before this command is left running at its end.
mapfile -t running_before < <(winenv_alive)
[ "$keep" -eq 1 ] || trap 'winenv_down "${running_before[@]}"' EXIT
winenv_up 1920x1080 || { echo "could not prepare the Wine environment" >&2; exit 1; }

passed=0
failed=0
suites_failed=()

# run_suite NAME BUILD-DIR [ctest args...]
run_suite() {
  local name=$1 dir=$2
  shift 2
  local log="$repo/build/test-$name.log"
  echo "== $name"
  ctest --test-dir "$dir" --output-on-failure --timeout 300 "$@" >"$log" 2>&1
  local rc=$?
  local summary
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$summary" ]; then
    echo "   no test summary (rc $rc):"; tail -30 "$log"
    failed=$((failed + 1)); suites_failed+=("$name")
    return
  fi
  local total bad
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  echo "   $summary"
  if [ "$rc" -ne 0 ] || [ "$bad" -ne 0 ]; then
    suites_failed+=("$name")
    grep -E '\*\*\*Failed|\(Failed\)|\(Timeout\)|Exception' "$log" | head -20
    [ "$bad" -eq 0 ] && failed=$((failed + 1))
  fi
}

jobs=$(nproc)
run_suite native build/native -j"$jobs"
run_suite asan build/asan -j"$jobs"
run_suite tsan build/tsan -j"$jobs" -L 'engine|seam'
run_suite win32 build/win32 -j"$((jobs < 8 ? jobs : 8))" -LE e2e
run_suite e2e build/win32 -L e2e

# The window tests again with the Chinese ANSI code page (936).
TAVELO_CODEPAGE=936 winenv_locale
run_suite win32-cp936 build/win32 -L runtime
winenv_locale

# run_script NAME COMMAND...: a script that ends with "N passed, N failed".
run_script() {
  local name=$1
  shift
  local log="$repo/build/test-$name.log"
  echo "== $name"
  "$@" >"$log" 2>&1
  local rc=$?
  local summary
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -1)
  if [ -n "$summary" ]; then
    echo "   $summary"
    passed=$((passed + $(cut -d' ' -f1 <<<"$summary")))
    failed=$((failed + $(cut -d' ' -f3 <<<"$summary")))
  fi
  if [ "$rc" -ne 0 ] || [ -z "$summary" ]; then
    suites_failed+=("$name")
    tail -20 "$log"
    [ -z "$summary" ] && failed=$((failed + 1))
  fi
}

# Each fuzz target for a bounded time.
run_script fuzz "$repo/scripts/fuzz.sh" "${TAVELO_FUZZ_SECONDS:-30}"
# clang-tidy over the native build, one result per file.
run_script tidy "$repo/scripts/tidy.sh"
# Every include of src/ against the floors of the code.
run_script includes "$repo/scripts/check-includes.sh"

echo
if [ ${#suites_failed[@]} -ne 0 ]; then
  echo "failing suites: ${suites_failed[*]} (logs in build/test-*.log)"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
