#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over every source file of
# the native build (the portable code, its tests and benchmarks), one file at
# a time in parallel. Ends with "N passed, N failed" (a file with a finding, or
# one clang-tidy cannot check, fails) and exits non-zero on any failure.
# Usage: scripts/tidy.sh [FILE...]   (default: every file of the build)
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
dir="$repo/build/native"
if [ ! -f "$dir/compile_commands.json" ]; then
  cmake -S "$repo" -B "$dir" -DTAVELO_WERROR=ON >/dev/null || exit 1
fi
# Generated sources must exist for the files that include them.
cmake --build "$dir" -j"$(nproc)" >/dev/null 2>&1 || { echo "native build failed" >&2; exit 1; }

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(python3 - "$dir/compile_commands.json" "$repo" <<'PY'
import json, sys
repo = sys.argv[2] + "/"
seen = set()
for entry in json.load(open(sys.argv[1])):
    f = entry["file"]
    if f.startswith(repo) and not f[len(repo):].startswith("build/") and f not in seen:
        seen.add(f)
        print(f)
PY
  )
fi
[ ${#files[@]} -gt 0 ] || { echo "no files to check" >&2; exit 1; }

out="$repo/build/tidy"
rm -rf "$out" && mkdir -p "$out"
export dir out repo
# One log per file; a file passes when clang-tidy ends with 0 and reports nothing.
# Clang takes no execution charset but UTF-8; the texts' bytes do not matter
# to the checks.
check() {
  local log
  log="$out/$(tr '/' '_' <<<"${1#"$repo"/}").log"
  if clang-tidy -p "$dir" --quiet --extra-arg=-fexec-charset=UTF-8 --header-filter="^$repo/(src|tests|bench)/" "$1" >"$log" 2>&1 &&
    ! grep -qE ': (warning|error):' "$log"; then
    rm -f "$log"
  fi
}
export -f check
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -I{} bash -c 'check "$1"' _ {}

mapfile -t failed < <(ls "$out")
for log in "${failed[@]}"; do
  grep -E ': (warning|error):' "$out/$log" || tail -5 "$out/$log"
done | sort -u | head -60
echo "clang-tidy: ${#files[@]} files, ${#failed[@]} with findings (logs in build/tidy/)"
echo "$(( ${#files[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
