#!/usr/bin/env bash
# Longer bounded fuzzing run: scripts/fuzz.sh [seconds per fuzzer, default 600].
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$TAMLO_ROOT"
seconds=${1:-600}
[ -x build-fuzz/tests/fuzz/tamlo_fuzz_preset_reader ] || bash scripts/build-fuzz.sh
status=0
for pair in preset_reader:preset host_state:state; do
    name=${pair%%:*} corpus=${pair##*:}
    echo "== tamlo_fuzz_$name for ${seconds}s"
    tests/fuzz/run-fuzzer.sh "build-fuzz/tests/fuzz/tamlo_fuzz_$name" "build-fuzz/fuzz-corpus/$corpus" \
        "tests/fuzz/seeds/$corpus" "tests/fuzz/$corpus.dict" "-max_total_time=$seconds" || status=1
done
exit $status
