#!/usr/bin/env bash
# Screenshots for the README: the driver holds a scene (by default the
# start-up: MainWindow with ListWindow docked and the update prompt) while this
# takes the picture of the Xvfb screen.
# Usage: screenshot.sh OUT-DIR DRIVER-EXE [SCENE-TEST NAME]
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
out=$1 driver=$2
scene_test=${3:-SampleServiceTest.ScreenshotScene}
name=${4:-main-with-list-and-update-prompt}
# shellcheck source=../../scripts/winenv.sh
source "$repo/scripts/winenv.sh"
winenv_up 1920x1080 || exit 1
mkdir -p "$out"
scene=$(mktemp -d)
trap 'rm -rf "$scene"' EXIT

TAVELO_SCENE_DIR=$scene wine "$driver" --gtest_filter="$scene_test" &
driver_pid=$!
for _ in $(seq 1 600); do
  [ -s "$scene/ready" ] && break
  kill -0 "$driver_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$scene/ready" ]; then
  echo "the scene did not come up" >&2
  wait "$driver_pid"
  exit 1
fi
# The windows have been shown; give them a moment to finish painting.
sleep 1
geometry=$(tr -d '\r\n' <"$scene/ready")
full="$out/$name-screen.png"
/usr/bin/import -window root "png:$full" &&
  /usr/bin/convert "$full" -crop "$geometry" +repage "png:$out/$name.png"
shot=$?
touch "$scene/taken"
wait "$driver_pid"
driver_rc=$?
[ "$shot" -eq 0 ] || { echo "screenshot failed" >&2; exit 1; }
echo "saved $out/$name.png ($geometry) and $full"
exit "$driver_rc"
