#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (ASan, UBSan, leak check)
# and runs them all in parallel, each for SECONDS, from the seed corpora in
# tests/fuzz/corpus. A target passes when it ran its time without a crash, a
# sanitizer report or a leak. Ends with "N passed, N failed".
# Usage: scripts/fuzz.sh [SECONDS]   (default 30; 600 for the long run)
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
dir="${TAVELO_FUZZ_DIR:-$repo/build/fuzz}"

# target:max_len — the catalogue texts get room for several groups and records.
targets=(text_rules:4096 url_escape:4096 catalogue_tree:16384 text_between:16384
         reply_header:8192 address_split:1024)

mkdir -p "$dir"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$repo/tests/fuzz" -B "$dir" -DTAVELO_FUZZ=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log"; exit 1; }
fi
cmake --build "$dir" -j"$(nproc)" >"$dir/build.log" 2>&1 || { tail -40 "$dir/build.log"; exit 1; }

pids=()
for entry in "${targets[@]}"; do
  name=${entry%%:*}
  max_len=${entry##*:}
  work="$dir/corpus/$name"
  mkdir -p "$work" "$dir/artifacts/$name"
  # New inputs go to the working corpus; the seeds in the repository stay as they are.
  seeds=("$repo/tests/fuzz/corpus/$name")
  # The sample service's GBK files seed the text targets too.
  case "$name" in text_rules|catalogue_tree|text_between) seeds+=("$repo/service/www") ;; esac
  "$dir/fuzz_$name" "$work" "${seeds[@]}" -max_total_time="$seconds" \
      -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name/" \
      >"$dir/$name.log" 2>&1 &
  pids+=($!)
done

passed=0
failed=0
for i in "${!targets[@]}"; do
  name=${targets[$i]%%:*}
  wait "${pids[$i]}"
  rc=$?
  runs=$(grep -E '^stat::number_of_executed_units:' "$dir/$name.log" | awk '{print $2}')
  if [ "$rc" -eq 0 ] && ! grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' \
      "$dir/$name.log"; then
    passed=$((passed + 1))
    echo "ok     $name: ${runs:-?} executions"
  else
    failed=$((failed + 1))
    echo "FAILED $name (rc $rc, ${runs:-?} executions), log $dir/$name.log:"
    grep -E 'ERROR|runtime error|property broken|Test unit written' "$dir/$name.log" | head -10
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
