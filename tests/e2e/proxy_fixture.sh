#!/usr/bin/env bash
# Starts or stops a logging HTTP proxy (tinyproxy) on 127.0.0.1 around the
# tests that give the program a configured proxy. The log names each request
# line as the proxy got it. It takes a free port and writes it to
# STATE-DIR/port for the tests.
# Usage: proxy_fixture.sh start|stop STATE-DIR
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
action=$1 state=$2
mkdir -p "$state"

# Ends the proxy this fixture started, and waits until it is gone.
stop_proxy() {
  [ -f "$state/pid" ] || return 0
  local pid
  pid=$(cat "$state/pid")
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  rm -f "$state/pid" "$state/port"
}

# Starts tinyproxy on port; false when it ends without listening (another
# program took the port between the choice and the start).
start_on() {
  local port=$1
  cat >"$state/tinyproxy.conf" <<CONF
Port $port
Listen 127.0.0.1
Timeout 60
LogFile "$state/proxy.log"
LogLevel Connect
PidFile "$state/tinyproxy.pid"
MaxClients 50
Allow 127.0.0.1
ViaProxyName "tavelo-test-proxy"
CONF
  : >"$state/proxy.log"
  # Detached from the test runner's pipes, which it would otherwise hold open.
  setsid tinyproxy -d -c "$state/tinyproxy.conf" </dev/null >"$state/tinyproxy.out" 2>&1 \
    3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- &
  echo $! >"$state/pid"
  for _ in $(seq 1 100); do
    kill -0 "$(cat "$state/pid")" 2>/dev/null || break
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port" >"$state/port"
      return 0
    fi
    sleep 0.05
  done
  stop_proxy
  return 1
}

case "$action" in
  start)
    stop_proxy
    command -v tinyproxy >/dev/null || { echo "tinyproxy is not installed" >&2; exit 1; }
    port=""
    for _ in 1 2 3; do
      port=$(python3 "$repo/scripts/free-port.py") || exit 1
      start_on "$port" && { echo "proxy on 127.0.0.1:$port"; exit 0; }
    done
    echo "the proxy did not listen (last port tried: $port)" >&2
    cat "$state/tinyproxy.out" >&2
    exit 1 ;;
  stop)
    stop_proxy
    exit 0 ;;
  *) echo "usage: $0 start|stop STATE-DIR" >&2; exit 2 ;;
esac
