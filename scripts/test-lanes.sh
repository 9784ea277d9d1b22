# Suites in lanes that run side by side, for scripts/test.sh (sourced).
# A lane is a shell function that runs suites one after another; each suite
# writes its counts to build/test-results/NAME and prints its result in one
# piece when it ends, so that the lanes' lines never mix.

results="$repo/build/test-results"
rm -rf "$results"
mkdir -p "$results"
lane_pids=()

# record NAME PASSED FAILED SECONDS TEXT: the suite's counts and its printed result.
record() {
  echo "$2 $3" >"$results/$1"
  printf '== %s (%s s)\n%s\n' "$1" "$4" "$5"
}

# lane_failed NAME REASON: a suite that could not run counts as one failure.
lane_failed() {
  record "$1" 0 1 0 "   did not run: $2"
}

# run_suite NAME BUILD-DIR [ctest args...]
run_suite() {
  local name=$1 dir=$2 start=$SECONDS
  shift 2
  local log="$repo/build/test-$name.log"
  ctest --test-dir "$dir" --output-on-failure --timeout 300 "$@" >"$log" 2>&1
  local rc=$? summary total bad text
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$summary" ]; then
    record "$name" 0 1 $((SECONDS - start)) "   no test summary (rc $rc):
$(tail -30 "$log")"
    return
  fi
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
  text="   $summary"
  if [ "$rc" -ne 0 ] || [ "$bad" -ne 0 ]; then
    text+=$'\n'"$(grep -aE '\*\*\*Failed|\(Failed\)|\(Timeout\)|Exception' "$log" | head -20)"
    # ctest failed without a failing test: that counts as one.
    [ "$bad" -eq 0 ] && bad=1 && total=$((total + 1))
  fi
  record "$name" $((total - bad)) "$bad" $((SECONDS - start)) "$text"
}

# run_script NAME COMMAND...: a script that ends with "N passed, N failed".
run_script() {
  local name=$1 start=$SECONDS
  shift
  local log="$repo/build/test-$name.log"
  "$@" >"$log" 2>&1
  local rc=$? summary passed=0 failed=0 text=""
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -1)
  if [ -n "$summary" ]; then
    text="   $summary"
    passed=$(cut -d' ' -f1 <<<"$summary")
    failed=$(cut -d' ' -f3 <<<"$summary")
  fi
  if [ "$rc" -ne 0 ] || [ -z "$summary" ]; then
    text+=$'\n'"$(tail -20 "$log")"
    [ "$failed" -eq 0 ] && failed=1
  fi
  record "$name" "$passed" "$failed" $((SECONDS - start)) "$text"
}

# lanes_start LANE...: each lane function in the background.
lanes_start() {
  local lane
  for lane in "$@"; do
    "$lane" </dev/null &
    lane_pids+=("$!")
  done
}

lanes_wait() {
  local pid
  for pid in "${lane_pids[@]}"; do wait "$pid"; done
  lane_pids=()
}

# The processes below PID, deepest first.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    descendants "$child"
    echo "$child"
  done
}

# stop_trees PID...: ends each process and all it started.
stop_trees() {
  local pid p
  for pid in "$@"; do
    for p in $(descendants "$pid") "$pid"; do kill "$p" 2>/dev/null; done
  done
}

# Ends the lanes still running (an interrupted run) and all they started.
lanes_stop() {
  stop_trees "${lane_pids[@]}"
  lane_pids=()
}

# lanes_summary SUITE...: the totals of the suites named, in that order; a
# suite without a result failed to report and counts as one failure.
lanes_summary() {
  local name passed=0 failed=0 p f failing=()
  for name in "$@"; do
    if read -r p f 2>/dev/null <"$results/$name"; then
      passed=$((passed + p))
      failed=$((failed + f))
      [ "$f" -eq 0 ] || failing+=("$name")
    else
      failed=$((failed + 1))
      failing+=("$name")
    fi
  done
  echo
  if [ ${#failing[@]} -ne 0 ]; then
    echo "failing suites: ${failing[*]} (logs in build/test-*.log)"
  fi
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
