#!/usr/bin/env bash
# Starts or stops the sample service around the tests that need it. A service
# already answering on the port (someone else's) is used and left running.
# Usage: service_fixture.sh start|stop STATE-DIR PROGRAM-EXE
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
action=$1 state=$2 exe=$3
port=${TAVELO_SERVICE_PORT:-8765}
mkdir -p "$state"
case "$action" in
  start)
    if curl --noproxy '*' -fs -o /dev/null "http://127.0.0.1:$port/gx.txt"; then
      touch "$state/borrowed"
      echo "using the service already on 127.0.0.1:$port"
      exit 0
    fi
    rm -f "$state/borrowed"
    TAVELO_SERVICE_STATE=$state TAVELO_SERVICE_EXE=$exe "$repo/scripts/service.sh" start ;;
  stop)
    [ -f "$state/borrowed" ] && exit 0
    TAVELO_SERVICE_STATE=$state "$repo/scripts/service.sh" stop ;;
  *) echo "usage: $0 start|stop STATE-DIR PROGRAM-EXE" >&2; exit 2 ;;
esac
