#!/usr/bin/env bash
# Configures and builds the native, sanitizer and Windows builds under build/.
# Usage: scripts/build.sh [native|asan|tsan|win32 ...]   (default: all)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
mkdir -p "$repo/build"
builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=(native asan tsan win32)

for b in "${builds[@]}"; do
  dir="$repo/build/$b"
  args=(-S "$repo" -B "$dir" -DTAVELO_WERROR=ON)
  case "$b" in
    native) ;;
    asan) args+=(-DTAVELO_SANITIZE=address,undefined) ;;
    tsan) args+=(-DTAVELO_SANITIZE=thread) ;;
    win32) args+=(-DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw32.cmake") ;;
    *) echo "unknown build: $b" >&2; exit 2 ;;
  esac
  [ -f "$dir/CMakeCache.txt" ] || cmake "${args[@]}" >"$repo/build/$b.configure.log" 2>&1 ||
    { cat "$repo/build/$b.configure.log"; exit 1; }
  echo "== build $b"
  if ! cmake --build "$dir" -j"$jobs" >"$repo/build/$b.build.log" 2>&1; then
    grep -v -E '^\[ *[0-9]+%\]' "$repo/build/$b.build.log" | tail -60
    echo "build $b failed" >&2
    exit 1
  fi
done
