#!/usr/bin/env bash
# run-fuzzer.sh <fuzzer> <work corpus> <seed folder> <dictionary> <limit> [fresh|keep [options...]]
# Runs one fuzzer within <limit>, a libFuzzer option such as -runs=50000 or -max_total_time=600,
# and prints the executions it reached. The seed is fixed (TAMLO_FUZZ_SEED overrides it). With
# "fresh" the work corpus is emptied first: a count-limited run then explores exactly the same
# inputs on every machine, so a test pass never depends on how fast it ran. Further libFuzzer
# options come last and override the defaults here (scripts/fuzz.sh gives each target its
# -max_len and -len_control=0). A custom mutator turns libFuzzer's length control off unless it
# is asked for, so it is asked for here: inputs grow slowly, as they always did in the smoke.
set -euo pipefail
fuzzer=$1 corpus=$2 seeds=$3 dict=$4 limit=$5 fresh=${6:-}
shift $(( $# < 6 ? $# : 6 ))
[ "$fresh" = fresh ] && rm -rf "$corpus"
mkdir -p "$corpus" "$corpus.artifacts"
log="$corpus.log"
status=0
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$fuzzer" -seed="${TAMLO_FUZZ_SEED:-20261221}" "$limit" -timeout=10 -rss_limit_mb=4096 -max_len=70000 -len_control=100 -print_final_stats=1 \
    -dict="$dict" -artifact_prefix="$corpus.artifacts/" "$@" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$log" || true
if [ "$status" -ne 0 ]; then
    grep -E -A40 "^==[0-9]+==ERROR|runtime error|^SUMMARY|libFuzzer: (timeout|out-of-memory|deadly)|^budget exceeded|^invariant broken" "$log" | head -n 80 || true
    tail -n 20 "$log"
    echo "fuzzer failed with status $status; inputs in $corpus.artifacts/"
fi
exit "$status"
