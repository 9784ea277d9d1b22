#!/usr/bin/env bash
# Loads the sample service's player page in headless Chromium with links in the
# fragment, escaped byte by byte as the program does, and checks what the page
# shows: the decoded GBK link, its kind, and the <video> source for http(s).
# Usage: player_page_test.sh WORK-DIR     (exit 77: skipped, no Chromium)
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:?work dir}
python=/usr/bin/python3
rm -rf "$work" && mkdir -p "$work"

if ! command -v chromium >/dev/null; then
  "$repo/scripts/install-deps.sh" >"$work/install.log" 2>&1 || true
fi
if ! command -v chromium >/dev/null; then
  echo "SKIPPED: chromium is not installed and could not be installed (see $work/install.log)"
  exit 77
fi

# A service of the test's own: free port, own state, the sample files plus a
# page that drives the player page through hash changes.
port=$("$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cp -r "$repo/service/www" "$work/www"
cat >"$work/www/hash-driver.html" <<'HTML'
<!DOCTYPE html><meta charset="utf-8"><body><pre id="seen"></pre>
<iframe id="page" src="index1.php"></iframe>
<script>
// Changes the player page's fragment twice and notes what it shows each time.
var frame = document.getElementById("page");
function seen() {
  var d = frame.contentDocument;
  var v = d.getElementById("player");
  return d.getElementById("link").textContent + "|" + (v.getAttribute("src") || "") + "|" + v.hidden + "\n";
}
frame.onload = function () {
  frame.contentWindow.location.hash = "!u=" + location.hash.slice(1);
  setTimeout(function () {
    document.getElementById("seen").textContent += seen();
    frame.contentWindow.location.hash = "!u=abc";
    setTimeout(function () { document.getElementById("seen").textContent += seen(); }, 200);
  }, 200);
};
</script>
HTML
export TAVELO_SERVICE_PORT=$port TAVELO_SERVICE_STATE="$work/service" TAVELO_SERVICE_ROOT="$work/www"
"$repo/scripts/service.sh" start >"$work/service.log" 2>&1 || { cat "$work/service.log"; exit 1; }
trap '"$repo/scripts/service.sh" stop >/dev/null 2>&1' EXIT
base="http://127.0.0.1:$port"

browser_flags=(--headless --disable-gpu --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --virtual-time-budget=5000)
[ "$(id -u)" -eq 0 ] && browser_flags+=(--no-sandbox)

# Letters and digits stay, every other byte of the GBK link becomes %XX.
escape() {
  "$python" -c 'import sys
print("".join(chr(b) if chr(b).isascii() and chr(b).isalnum() else "%%%02X" % b
              for b in sys.argv[1].encode("gbk")))' "$1"
}

# browse NAME URL [extra flags]: the DOM after the page has settled.
browse() {
  local name=$1 url=$2
  shift 2
  timeout 90 chromium "${browser_flags[@]}" --user-data-dir="$work/profile-$name" "$@" \
    --dump-dom "$url" 2>"$work/chromium-$name.log"
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_in() {  # expect_in CASE DOM TEXT
  grep -qF -- "$3" <<<"$2" || fail "$1: page lacks: $3"
}

media="$base/media/样片.webm"
# link | kind shown | video src ("" for none) | status or note shown
cases=(
  "$media|网络视频|$media|已载入：160×90"
  "magnet:?xt=urn:btih:231CFAF102B8C080575D3FF412838F01391DC32B&dn=远山的回声|磁力链接||磁力链接需要用下载工具打开"
  "ed2k://|file|长夜行者.mkv|702469134|F2BAC49D587596EE9C50981ED214A65A|/|电驴链接||电驴链接需要"
  "thunder://QUFodHRwOi8vZGwuZXhhbXBsZS5uZXQv0+q8vsC00MUubXA0Wlo=|迅雷链接||迅雷链接需要"
  "rtsp://live.example.net/7/stream|流媒体地址||流媒体播放器"
  "<img src=x onerror=alert(1)> 夏至|未知链接||无法识别"
  "javascript:alert(1)|未知链接||无法识别"
)
n=0
for row in "${cases[@]}"; do
  n=$((n + 1))
  IFS='|' read -r -a f <<<"$row"
  count=${#f[@]}
  status=${f[count - 1]} src=${f[count - 2]} kind=${f[count - 3]}
  link=$(IFS='|'; echo "${f[*]:0:count-3}")
  dom=$(browse "case$n" "$base/index1.php#!u=$(escape "$link")") || { fail "case $n: chromium failed"; continue; }
  html_link=$(sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' <<<"$link")
  expect_in "case $n" "$dom" "<div id=\"link\">$html_link</div>"
  expect_in "case $n" "$dom" "<div id=\"kind\">$kind</div>"
  expect_in "case $n" "$dom" "$status"
  if [ -n "$src" ]; then
    expect_in "case $n" "$dom" "src=\"$src\""
  elif grep -q '<video[^>]* src=' <<<"$dom" || ! grep -q '<video[^>]* hidden' <<<"$dom"; then
    fail "case $n: the video element is in use for a link it cannot play"
  fi
done

# Without a fragment the page only asks for a link.
dom=$(browse plain "$base/index1.php") || fail "plain page: chromium failed"
expect_in "plain page" "$dom" "请在下方输入视频地址"

# A new fragment replaces what the page shows.
dom=$(browse hash "$base/hash-driver.html#$(escape "$media")") || fail "hash change: chromium failed"
expect_in "hash change" "$dom" "$media|$media|false"
expect_in "hash change" "$dom" "abc||true"

# A look at the first case, for people.
timeout 90 chromium "${browser_flags[@]}" --user-data-dir="$work/profile-shot" \
  --window-size=1024,640 --screenshot="$work/player.png" \
  "$base/index1.php#!u=$(escape "$media")" >/dev/null 2>&1 || fail "screenshot failed"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures; browser logs and DOMs in $work"
  exit 1
fi
echo "player page: all cases as expected (screenshot $work/player.png)"
