#!/usr/bin/env bash
# The run command from outside, in a build tree, Wine environment, service
# state and port of its own: its help and refusals, a run that leaves none of
# its processes behind, --keep and --stop, and a busy port that names itself.
# Every process the command starts inherits a marker variable; the test looks
# for it (and for the work folder in command lines) in /proc.
# Usage: run_command_test.sh WORK-DIR     Ends with "N passed, N failed".
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:?work dir}
mkdir -p "$work"
run="$repo/scripts/run.sh"
marker="tavelo-run-test-$$"
port=$(python3 "$repo/scripts/free-port.py") || exit 1
passed=0 failed=0

check() {
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1)); echo "ok     $name"
  else
    failed=$((failed + 1)); echo "FAILED $name"
  fi
}

# The marked processes, one "pid command" a line; nginx rewrites its
# environment, so a command line naming the work folder counts too.
marked() {
  local p command
  for p in /proc/[0-9]*; do
    command=$(tr '\0' ' ' 2>/dev/null <"$p/cmdline")
    if grep -qz "^TAVELO_RUN_MARK=$marker\$" "$p/environ" 2>/dev/null ||
      [[ "$command" == *"$work/"* ]]; then
      echo "${p#/proc/} $command"
    fi
  done
  return 0
}
none_marked() {
  local left
  left=$(marked)
  [ -z "$left" ] || { echo "left running:"; echo "$left"; return 1; }
}
marked_has() {
  local now
  now=$(marked)
  grep -q -- "$1" <<<"$now" || { echo "no $1 runs:"; echo "$now"; return 1; }
}

run_cmd() {
  env -u DISPLAY TAVELO_RUN_MARK="$marker" TAVELO_SERVICE_PORT="$port" \
    TAVELO_RUN_BUILD_DIR="$work/build" TAVELO_RUN_WINE_ROOT="$work/wine" \
    TAVELO_SERVICE_STATE="$work/service" "$run" "$@"
}

out=$(run_cmd --help 2>&1); rc=$?
check "--help shows the usage" [ "$rc" -eq 0 -a -n "$(grep -F 'TAVELO_SERVICE_PORT' <<<"$out")" ]
out=$(run_cmd --frobnicate 2>&1); rc=$?
check "an unknown argument is refused" [ "$rc" -eq 2 -a -n "$(grep -F 'unknown argument: --frobnicate' <<<"$out")" ]

rm -f "$repo/build/screenshots/run.png.test"
out=$(run_cmd 2>&1); rc=$?
echo "$out" | tail -5
check "a run shows the program" [ "$rc" -eq 0 -a -n "$(grep -F 'screenshot:' <<<"$out")" ]
check "a run leaves none of its processes" none_marked
check "the program was built for the given port" \
  grep -qx "TAVELO_SERVICE_HOST:STRING=127.0.0.1:$port" "$work/build/CMakeCache.txt"

out=$(run_cmd --keep 2>&1); rc=$?
check "--keep runs" [ "$rc" -eq 0 -a -n "$(grep -F 'scripts/run.sh --stop' <<<"$out")" ]
check "--keep leaves the service" marked_has nginx
check "--keep leaves the program" marked_has Tavelo.exe
check "--keep leaves the wineserver" marked_has wineserver
check "--keep leaves the Xvfb" marked_has Xvfb
run_cmd --stop >/dev/null 2>&1
sleep 0.5
check "--stop ends all of them" none_marked

# Someone else on the port: a listener without the marker.
python3 -c 'import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(); time.sleep(120)' "$port" &
squatter=$!
for _ in $(seq 1 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
out=$(run_cmd 2>&1); rc=$?
kill "$squatter" 2>/dev/null
echo "$out" | tail -3
check "a busy port fails the run" [ "$rc" -ne 0 ]
check "a busy port names itself and the way out" \
  [ -n "$(grep -F "port $port on 127.0.0.1 is taken" <<<"$out")" -a -n "$(grep -F 'TAVELO_SERVICE_PORT=' <<<"$out")" ]
check "a failed run leaves none of its processes" none_marked

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
