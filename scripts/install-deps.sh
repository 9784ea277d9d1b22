#!/usr/bin/env bash
# Installs the Debian packages the build, the run command and the tests need.
# Quick when everything is present: it only calls apt when a package is missing.
set -euo pipefail

packages=(
  wine wine32:i386 wine64 xvfb xauth xdotool imagemagick x11-utils
  g++-mingw-w64-i686 cmake make g++ googletest python3 curl
  fonts-wqy-microhei fonts-wine procps ca-certificates nginx-light locales chromium
  clang libclang-rt-14-dev clang-tidy tinyproxy
  aria2 axel vde2 nftables iproute2 nodejs
)
if [ "${TAVELO_EXTRA_PACKAGES:-}" ]; then
  read -r -a extra <<<"$TAVELO_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm's send for the engine's rows against a real static server (tests/download).
# From npm's cache when it holds that version: no registry round trip, and no
# wait where the registry cannot be reached.
npm_dir="$(dirname "$0")/../build/npm"
! command -v npm >/dev/null || [ -f "$npm_dir/node_modules/send/package.json" ] ||
  npm install --no-audit --no-fund --prefer-offline --fetch-timeout=60000 --prefix "$npm_dir" send@1.2.1 \
    >/dev/null 2>&1 || echo "npm could not install send: its rows are skipped" >&2
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
