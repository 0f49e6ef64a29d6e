#!/bin/sh
# run-fuzz.sh TARGET SECONDS SEED_CORPUS WORK_DIR
# Runs one libFuzzer target over its seed corpus and then for SECONDS in all. New inputs go to
# WORK_DIR/corpus (the committed seeds are only read), a failing input to WORK_DIR/crashes/,
# the fuzzer's log to WORK_DIR/last.log. Exits non-zero on any failure.
set -eu
target=$1 seconds=$2 seeds=$3 work=$4
mkdir -p "$work/corpus" "$work/crashes"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
"$target" -max_total_time="$seconds" -max_len=4096 -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/crashes/" \
    "$work/corpus" "$seeds" >"$work/last.log" 2>&1 || status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/last.log" | tail -n 1)
echo "$(basename "$target"): ${runs:-?} runs in ${seconds}s, exit status $status"
if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/last.log"
    ls "$work/crashes"
fi
exit "$status"
