#!/usr/bin/env bash
# Longer bounded fuzzing of every target: scripts/fuzz.sh [seconds per target | -runs=N], default
# 600 seconds. TAMLO_FUZZ_PARALLEL targets run at once (default 4), each one process; the corpora
# in build-fuzz/fuzz-corpus/ are kept between runs. Prints each target's executions and time.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$TAMLO_ROOT"
limit=${1:-600}
[[ "$limit" == -* ]] || limit="-max_total_time=$limit"
parallel=${TAMLO_FUZZ_PARALLEL:-4}
targets="preset_reader:preset host_state:state update_feed:feed window_size:window-size
         update_prefs:update-prefs theme_setting:theme text_values:text"
for pair in $targets; do
    [ -x "build-fuzz/tests/fuzz/tamlo_fuzz_${pair%%:*}" ] || { bash scripts/build-fuzz.sh; break; }
done

run_one() {
    local name=${1%%:*} corpus=${1##*:} start status=0
    start=$(date +%s)
    tests/fuzz/run-fuzzer.sh "build-fuzz/tests/fuzz/tamlo_fuzz_$name" "build-fuzz/fuzz-corpus/$corpus" \
        "tests/fuzz/seeds/$corpus" "tests/fuzz/$corpus.dict" "$limit" >"build-fuzz/fuzz-corpus/$corpus.summary" 2>&1 || status=$?
    echo "$status" >"build-fuzz/fuzz-corpus/$corpus.status"
    echo "== tamlo_fuzz_$name: $(grep -o 'number_of_executed_units: [0-9]*' "build-fuzz/fuzz-corpus/$corpus.summary" || echo 'no count'), $(( $(date +%s) - start )) s, status $status"
    [ "$status" -eq 0 ] || cat "build-fuzz/fuzz-corpus/$corpus.summary"
}

mkdir -p build-fuzz/fuzz-corpus
for pair in $targets; do
    rm -f "build-fuzz/fuzz-corpus/${pair##*:}.status"
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    run_one "$pair" &
done
wait
status=0
for pair in $targets; do
    [ "$(cat "build-fuzz/fuzz-corpus/${pair##*:}.status" 2>/dev/null)" = 0 ] || status=1
done
exit $status
