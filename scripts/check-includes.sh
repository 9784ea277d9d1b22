#!/usr/bin/env bash
# Checks every #include "folder/..." of src/ against the floors of the code
# (docs/architecture.md): a file includes from its own folder or from a floor
# below its own, never from beside or above it. A folder of src/ without a
# floor fails too, so that a new one is given its place.
# Ends with "N passed, N failed", one result per file; exits non-zero on any
# wrong include. Usage: scripts/check-includes.sh [SOURCE-ROOT]   (default: src/)
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-$repo/src}
[ -d "$root" ] || { echo "no source folder $root" >&2; exit 2; }

declare -A floor=(
  [text]=1
  [base]=2
  [net]=3 [ui]=3 [download]=3
  [forms]=4
  [catalogue]=5 [player]=5 [update]=5
  [app]=6
)
# The one sideways tie: both HTTP clients share the addresses and their
# redirect rules.
allowed_beside=" download>net/address.h download>net/location_resolve.h download>net/redirect_rules.h "

passed=0
failed=0
while IFS= read -r -d '' file; do
  rel=${file#"$root"/}
  own=${rel%%/*}
  problems=()
  if [ "$own" = "$rel" ]; then
    problems+=("lies outside every folder of $root")
  elif [ -z "${floor[$own]:-}" ]; then
    problems+=("folder $own/ has no floor in scripts/check-includes.sh")
  else
    while IFS=: read -r line target; do
      # A name without a folder is the file's neighbour or a generated or
      # resource header (resource_ids.h), beneath every floor.
      [[ "$target" == */* ]] || continue
      other=${target%%/*}
      [ "$other" = "$own" ] && continue
      if [ -z "${floor[$other]:-}" ]; then
        problems+=("line $line: $target names folder $other/, which has no floor")
      elif [ "${floor[$other]}" -lt "${floor[$own]}" ]; then
        continue
      elif [[ "$allowed_beside" == *" $own>$target "* ]]; then
        continue
      elif [ "${floor[$other]}" -eq "${floor[$own]}" ]; then
        problems+=("line $line: $target is beside $own/ (floor ${floor[$own]})")
      else
        problems+=("line $line: $target is above $own/ (floor ${floor[$other]} > ${floor[$own]})")
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
      sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    for p in "${problems[@]}"; do echo "src/$rel: $p"; done
  fi
done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
