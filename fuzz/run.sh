#!/bin/bash
# Runs libFuzzer targets for a set time each and sums up what they reached:
#   fuzz/run.sh BUILD_DIR SECONDS PARALLEL TARGET...
# Each target starts from its committed corpus (fuzz/corpus/NAME, read only) and grows a working
# corpus under BUILD_DIR/fuzz-work/NAME; a failing input lands in BUILD_DIR/fuzz-findings/NAME/
# (keep it as fuzz/corpus/NAME/regression-WHAT once fixed). Exits 1 if any target failed.
set -u
build=$1 seconds=$2 parallel=$3
shift 3
src=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/fuzz-logs"

run_one() {
    t=$1
    mkdir -p "$build/fuzz-work/$t" "$build/fuzz-findings/$t"
    dict=""
    [ -f "$src/dict/$t.dict" ] && dict="-dict=$src/dict/$t.dict"
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-findings/$t/" $dict \
        "$build/fuzz-work/$t" "$src/corpus/$t" >"$build/fuzz-logs/$t.log" 2>&1
    echo $? >"$build/fuzz-logs/$t.status"
}

for t in "$@"; do echo "$t"; done | {
    running=0
    while read -r t; do
        run_one "$t" &
        running=$((running + 1))
        if [ "$running" -ge "$parallel" ]; then wait -n; running=$((running - 1)); fi
    done
    wait
}

failed=0
printf '%-16s %8s %10s %8s %8s  %s\n' target status execs/s cov ft corpus
for t in "$@"; do
    log="$build/fuzz-logs/$t.log"
    status=$(cat "$build/fuzz-logs/$t.status" 2>/dev/null || echo "?")
    done_line=$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -n 1)
    cov=$(echo "$done_line" | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$done_line" | sed -n 's/.*ft: \([0-9]*\).*/\1/p')
    corp=$(echo "$done_line" | sed -n 's/.*corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p')
    eps=$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$log" | tail -n 1)
    printf '%-16s %8s %10s %8s %8s  %s\n' "$t" "$status" "${eps:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}"
    if [ "$status" != 0 ]; then
        failed=1
        echo "  $t failed: see $log; inputs in $build/fuzz-findings/$t/"
    fi
done
exit $failed
