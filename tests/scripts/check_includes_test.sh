#!/usr/bin/env bash
# scripts/check-includes.sh on copies of src/: the tree as it stands passes,
# and each planted wrong include fails it, named by file and line.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
check="$repo/scripts/check-includes.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect pass|fail NAME [PLANTED-FILE LINE-TO-ADD [MESSAGE]]
  local want=$1 name=$2 file=${3:-} add=${4:-} message=${5:-}
  rm -rf "$work/src" && cp -r "$repo/src" "$work/src"
  if [ -n "$file" ]; then
    mkdir -p "$(dirname "$work/src/$file")"
    printf '%s\n' "$add" >>"$work/src/$file"
  fi
  local out rc
  out=$("$check" "$work/src" 2>&1)
  rc=$?
  local got=pass
  [ "$rc" -ne 0 ] && got=fail
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: expected $want, got $got"; echo "$out" | tail -5
    failures=$((failures + 1))
  elif [ -n "$message" ] && ! grep -qF "$message" <<<"$out"; then
    echo "FAIL $name: no line \"$message\" in:"; echo "$out" | tail -5
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

expect pass "the tree as it stands"
expect fail "text includes the log, a floor above" text/text.cpp '#include "base/log.h"' \
  "src/text/text.cpp: line"
expect fail "the runtime includes the program's windows" ui/runtime.h '#include "forms/forms.h"' \
  "forms/forms.h is above ui/"
expect fail "one handler subsystem includes another" catalogue/docking_win32.cpp \
  '#include "player/play_action.h"' "player/play_action.h is beside catalogue/"
expect fail "the engine includes the fetch beyond the shared addresses" download/download.cpp \
  '  #  include "net/remote_text_win32.h"' "net/remote_text_win32.h is beside download/"
expect pass "the engine includes a shared address rule" download/download.cpp \
  '#include "net/redirect_rules.h"'
expect fail "a folder without a floor" widgets/widget.cpp '#include "text/text.h"' \
  "folder widgets/ has no floor"

[ "$failures" -eq 0 ]
