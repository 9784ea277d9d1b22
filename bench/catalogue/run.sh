#!/usr/bin/env bash
# Builds the catalogue benchmark (optimised, native) and runs it.
# Usage: bench/catalogue/run.sh [RUNS]   (default 51)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
dir="$repo/build/logic-bench"
cmake -S "$repo/bench/catalogue" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTAVELO_WERROR=ON \
    >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j"$(nproc)" >"$dir.build.log" 2>&1 || { tail -40 "$dir.build.log"; exit 1; }
"$dir/catalogue_bench" "${1:-51}"
