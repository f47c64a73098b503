#!/usr/bin/env bash
# Longer bounded fuzzing of every target: scripts/fuzz.sh [seconds per target | -runs=N], default
# 600 seconds. TAMLO_FUZZ_PARALLEL targets run at once (default 4), each one process; the corpora
# in build-fuzz/fuzz-corpus/ are kept between runs. Prints each target's executions, coverage and
# time. Each target may grow its inputs past its reader's cap at once (-max_len, -len_control=0),
# so the long runs reach the sizes the caps bound; the smoke in ctest keeps its short inputs.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$TAMLO_ROOT"
limit=${1:-600}
[[ "$limit" == -* ]] || limit="-max_total_time=$limit"
parallel=${TAMLO_FUZZ_PARALLEL:-4}
# target:corpus:max_len. The longest input each may try lies past its reader's cap: a host
# chunk's text 256 KiB, preset, theme and window-size files 64 KiB, update preferences 4 KiB, the
# feed 8 KiB, typed text 4 KiB.
targets="preset_reader:preset:70000 host_state:state:327680 update_feed:feed:12288
         window_size:window-size:70000 update_prefs:update-prefs:8192 theme_setting:theme:70000
         text_values:text:8192"
for entry in $targets; do
    [ -x "build-fuzz/tests/fuzz/tamlo_fuzz_${entry%%:*}" ] || { bash scripts/build-fuzz.sh; break; }
done

run_one() {
    local name corpus max_len start status=0
    IFS=: read -r name corpus max_len <<<"$1"
    start=$(date +%s)
    tests/fuzz/run-fuzzer.sh "build-fuzz/tests/fuzz/tamlo_fuzz_$name" "build-fuzz/fuzz-corpus/$corpus" \
        "tests/fuzz/seeds/$corpus" "tests/fuzz/$corpus.dict" "$limit" keep -max_len="$max_len" -len_control=0 \
        >"build-fuzz/fuzz-corpus/$corpus.summary" 2>&1 || status=$?
    echo "$status" >"build-fuzz/fuzz-corpus/$corpus.status"
    local log="build-fuzz/fuzz-corpus/$corpus.log" last cov ft longest
    last=$(grep -E "^#[0-9]+.* cov: [0-9]+ ft: [0-9]+" "$log" | tail -n 1 || true)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    longest=$(find "build-fuzz/fuzz-corpus/$corpus" -type f -printf '%s\n' | sort -n | tail -n 1)
    echo "== tamlo_fuzz_$name: $(grep -o 'number_of_executed_units: [0-9]*' "$log" || echo 'no count')," \
         "cov ${cov:-?}, ft ${ft:-?}, longest kept input ${longest:-0} bytes, $(( $(date +%s) - start )) s, status $status"
    [ "$status" -eq 0 ] || cat "build-fuzz/fuzz-corpus/$corpus.summary"
}

mkdir -p build-fuzz/fuzz-corpus
corpus_of() { local rest=${1#*:}; echo "${rest%%:*}"; }
for entry in $targets; do
    rm -f "build-fuzz/fuzz-corpus/$(corpus_of "$entry").status"
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    run_one "$entry" &
done
wait
status=0
for entry in $targets; do
    [ "$(cat "build-fuzz/fuzz-corpus/$(corpus_of "$entry").status" 2>/dev/null)" = 0 ] || status=1
done
exit $status
