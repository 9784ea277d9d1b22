#!/usr/bin/env bash
# Runs a Windows exe in the Wine environment of one screen size, for tests
# whose expectations depend on the screen.
# Usage: run_on_screen.sh WIDTHxHEIGHT EXE [ARGS...]
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
size=$1
shift
# shellcheck source=../../scripts/winenv.sh
source "$repo/scripts/winenv.sh"
winenv_up "$size" || { echo "no Wine environment for $size" >&2; exit 1; }
exec wine "$@"
