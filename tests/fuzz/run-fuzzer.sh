#!/usr/bin/env bash
# run-fuzzer.sh <fuzzer> <work corpus> <seed folder> <dictionary> <seconds>
# Runs one fuzzer for a bounded time and prints the executions it reached. The seed is fixed
# (TAMLO_FUZZ_SEED overrides it) so that a test run explores the same inputs every time.
set -euo pipefail
fuzzer=$1 corpus=$2 seeds=$3 dict=$4 seconds=$5
mkdir -p "$corpus" "$corpus.artifacts"
log="$corpus.log"
status=0
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$fuzzer" -seed="${TAMLO_FUZZ_SEED:-20261221}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=70000 -print_final_stats=1 \
    -dict="$dict" -artifact_prefix="$corpus.artifacts/" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$log" || true
if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzzer failed with status $status; inputs in $corpus.artifacts/"
fi
exit "$status"
