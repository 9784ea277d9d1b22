#!/usr/bin/env bash
# Starts or stops the sample service around the tests that need it, on this
# build tree's own port (the programs under test are built for it).
# Usage: service_fixture.sh start|stop STATE-DIR PROGRAM-EXE PORT
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
action=$1 state=$2 exe=$3 port=$4
mkdir -p "$state"
export TAVELO_SERVICE_STATE=$state TAVELO_SERVICE_EXE=$exe TAVELO_SERVICE_PORT=$port
case "$action" in
  start) "$repo/scripts/service.sh" start ;;
  stop) "$repo/scripts/service.sh" stop ;;
  *) echo "usage: $0 start|stop STATE-DIR PROGRAM-EXE PORT" >&2; exit 2 ;;
esac
