#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over every source file of
# the native build (the portable code, its tests and benchmarks) and of the
# Windows cross build (every *_win32 file too, with the mingw-w64 headers), one
# file at a time in parallel. Ends with "N passed, N failed", one result per
# build and file (a file with a finding, or one clang-tidy cannot check,
# fails), and exits non-zero on any failure.
# Usage: scripts/tidy.sh [FILE...]   (default: every file of both builds; a
# file given is checked in each build that compiles it)
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

# Generated sources must exist for the files that include them.
prepare() {
  local dir=$1
  shift
  if [ ! -f "$dir/compile_commands.json" ]; then
    cmake -S "$repo" -B "$dir" -DTAVELO_WERROR=ON "$@" >/dev/null || return 1
  fi
  cmake --build "$dir" -j"$(nproc)" >/dev/null 2>&1
}
prepare "$repo/build/native" || { echo "native build failed" >&2; exit 1; }
prepare "$repo/build/win32" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw32.cmake" ||
  { echo "win32 build failed" >&2; exit 1; }

# files_of BUILD-DIR [FILE...]: the checkout's files that the build compiles.
files_of() {
  python3 - "$1/compile_commands.json" "$repo" "${@:2}" <<'PY'
import json, os, sys
db, repo, wanted = sys.argv[1], sys.argv[2] + "/", {os.path.abspath(f) for f in sys.argv[3:]}
seen = set()
for entry in json.load(open(db)):
    f = entry["file"]
    if f.startswith(repo) and not f[len(repo):].startswith("build/") and f not in seen:
        if wanted and f not in wanted:
            continue
        seen.add(f)
        print(f)
PY
}

# The cross build's compiler is GCC: clang gets the target, and GCC's own C++
# library headers of the posix thread model, which it does not find itself.
gcc_dir=$(dirname "$(i686-w64-mingw32-g++-posix -print-libgcc-file-name)")
cross_args=(--extra-arg=--target=i686-w64-mingw32 --extra-arg=-nostdinc++)
for d in include/c++ include/c++/i686-w64-mingw32 include/c++/backward; do
  cross_args+=("--extra-arg=-isystem$gcc_dir/$d")
done
# Window messages carry pointers in their integer parameters: a cast from an
# integer to a pointer is how Win32 code reads them.
cross_args+=(--checks=-performance-no-int-to-ptr)

out="$repo/build/tidy"
rm -rf "$out" && mkdir -p "$out"
# (the paths hold no spaces: GCC's own folder and the checkout's)
cross_args_text="${cross_args[*]}"
export out repo cross_args_text
# One log per build and file; it passes when clang-tidy ends with 0 and
# reports nothing. Clang takes no execution charset but UTF-8; the texts'
# bytes do not matter to the checks.
check() {
  local build=$1 file=$2 log extra=()
  [ "$build" = win32 ] && read -r -a extra <<<"$cross_args_text"
  log="$out/$build-$(tr '/' '_' <<<"${file#"$repo"/}").log"
  if clang-tidy -p "$repo/build/$build" --quiet --extra-arg=-fexec-charset=UTF-8 \
    --header-filter="^$repo/(src|tests|bench)/" "${extra[@]}" "$file" >"$log" 2>&1 &&
    ! grep -qE ': (warning|error):' "$log"; then
    rm -f "$log"
  fi
}
export -f check

mapfile -t native < <(files_of "$repo/build/native" "$@")
mapfile -t cross < <(files_of "$repo/build/win32" "$@")
total=$((${#native[@]} + ${#cross[@]}))
[ "$total" -gt 0 ] || { echo "no files to check" >&2; exit 1; }
{
  for f in "${native[@]}"; do printf 'native\n%s\n' "$f"; done
  for f in "${cross[@]}"; do printf 'win32\n%s\n' "$f"; done
} | xargs -d '\n' -n2 -P "$(nproc)" bash -c 'check "$0" "$1"'

mapfile -t failed < <(ls "$out")
for log in "${failed[@]}"; do
  grep -E ': (warning|error):' "$out/$log" || tail -5 "$out/$log"
done | sort -u | head -80
echo "clang-tidy: ${#native[@]} native and ${#cross[@]} cross-build files, ${#failed[@]} with findings (logs in build/tidy/)"
echo "$((total - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
