#!/usr/bin/env bash
# Installs what is missing, builds Tavelo.exe and starts it under Wine.
# With an X display ($DISPLAY) the program opens there and the command waits
# until it ends. Without one it runs under Xvfb: the command saves a
# screenshot, prints its path and ends the program (--keep leaves it running).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
keep=0
[ "${1:-}" = "--keep" ] && keep=1

"$repo/scripts/install-deps.sh"
"$repo/scripts/build.sh" win32
# The sample service on 127.0.0.1, which the default build talks to.
"$repo/scripts/service.sh" start
# shellcheck source=winenv.sh
source "$repo/scripts/winenv.sh"
exe="$repo/build/win32/bin/Tavelo.exe"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # The user's desktop: a prefix of its own, managed by the user's window manager.
  winenv_locale
  export WINEARCH=win32 WINEPREFIX="$TAVELO_WINE_ROOT/desktop/prefix" WINEDEBUG=-all
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d"
  mkdir -p "$WINEPREFIX"
  [ -f "$WINEPREFIX/.tavelo-fonts" ] || { winenv_fonts && touch "$WINEPREFIX/.tavelo-fonts"; }
  cd "$(dirname "$exe")"
  exec wine "$exe"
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
  echo "Tavelo.exe runs on DISPLAY=$DISPLAY (pid $app); stop it with: kill $app"
else
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
fi
