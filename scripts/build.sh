#!/usr/bin/env bash
# Configures and builds the native, sanitizer and Windows builds under build/.
# Usage: scripts/build.sh [native|asan|tsan|win32 ...]   (default: all)
# Several builds run at the same time and share one pool of $(nproc) jobs
# (make's jobserver), so the machine is kept busy to the end of the last one
# and never holds more jobs than cores.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
mkdir -p "$repo/build"

# build_one NAME [-jN]: configures the build tree when it has none, then builds
# it; its output goes to build/NAME.build.log, shown only when it fails.
build_one() {
  local b=$1 dir="$repo/build/$1"
  shift
  local args=(-S "$repo" -B "$dir" -DTAVELO_WERROR=ON)
  case "$b" in
    native) ;;
    asan) args+=(-DTAVELO_SANITIZE=address,undefined) ;;
    tsan) args+=(-DTAVELO_SANITIZE=thread) ;;
    win32) args+=(-DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw32.cmake") ;;
    *) echo "unknown build: $b" >&2; return 2 ;;
  esac
  [ -f "$dir/CMakeCache.txt" ] || cmake "${args[@]}" >"$repo/build/$b.configure.log" 2>&1 ||
    { cat "$repo/build/$b.configure.log"; echo "configure $b failed" >&2; return 1; }
  if ! cmake --build "$dir" "$@" >"$repo/build/$b.build.log" 2>&1; then
    grep -v -E '^\[ *[0-9]+%\]' "$repo/build/$b.build.log" | tail -60
    echo "build $b failed" >&2
    return 1
  fi
  echo "== build $b"
}

# Inside the pool: make's jobserver (MAKEFLAGS) sets how many jobs run.
if [ "${1:-}" = --in-pool ]; then
  build_one "$2"
  exit
fi

builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=(native asan tsan win32)
for b in "${builds[@]}"; do
  case "$b" in native|asan|tsan|win32) ;; *) echo "unknown build: $b" >&2; exit 2 ;; esac
done
if [ ${#builds[@]} -eq 1 ]; then
  build_one "${builds[0]}" -j"$jobs"
  exit
fi
# One make target per build; "+" hands each the jobserver. -k: every build
# runs to its end, so that one run shows every failing build.
make -s -k -j"$jobs" -f - "${builds[@]}" <<MAKE
.PHONY: ${builds[*]}
${builds[*]}:
	+@"$repo/scripts/build.sh" --in-pool \$@
MAKE
