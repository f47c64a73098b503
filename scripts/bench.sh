#!/usr/bin/env bash
# Builds the throughput benchmarks in a build directory (default build/), runs them with
# repetitions and prints ns per stereo frame, the realtime factor at 48 kHz on one core, the
# audio path's ratios to the two reference cascades and whether each target is met.
#   scripts/bench.sh [build-dir]
# Repetitions are interleaved across the benchmarks and the medians compared, so drift in the
# machine's load hits all of them alike.
#   BENCH_REPETITIONS (default 20), BENCH_MIN_TIME seconds per repetition (default 0.2),
#   BENCH_CPU core to pin to (default none: a loaded machine may have that core busy).
# Exits 1 when a target is missed.
set -euo pipefail
source "$(dirname "$0")/env.sh"
build="${1:-$TAMLO_ROOT/build}"
reps="${BENCH_REPETITIONS:-20}"
min_time="${BENCH_MIN_TIME:-0.2}"
cpu="${BENCH_CPU:-none}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$TAMLO_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMLO_BUILD_BENCHMARKS=ON "${launcher[@]}"
elif ! grep -q '^TAMLO_BUILD_BENCHMARKS:BOOL=ON' "$build/CMakeCache.txt"; then
    cmake "$build" -DTAMLO_BUILD_BENCHMARKS=ON
fi
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt"; then
    echo "warning: $build is not a Release build; the numbers will not be those of the shipped plug-in" >&2
fi

cmake --build "$build" --target tamlo_benchmarks -j "$TAMLO_JOBS"

bin="$build/benchmarks/tamlo_benchmarks"
json="$build/benchmarks/tamlo_benchmarks.json"
pin=()
if [ "$cpu" != "none" ] && command -v taskset >/dev/null; then
    pin=(taskset -c "$cpu")
fi

"${pin[@]}" "$bin" \
    --benchmark_repetitions="$reps" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_min_time="$min_time" \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$json" --benchmark_out_format=json

python3 - "$json" <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    doc = json.load(f)

stats = {}
for b in doc["benchmarks"]:
    if b.get("run_type") != "aggregate":
        continue
    name, agg = b["run_name"], b["aggregate_name"]
    stats.setdefault(name, {})[agg] = b

def ns(name, agg="median"):
    return stats[name][agg]["ns_per_frame"] * 1e9

names = {
    "BM_AudioPathStatic": "audio path, static",
    "BM_AudioPathGliding": "audio path, gliding",
    "BM_MinimalSvfCascade": "minimal SVF cascade",
    "BM_MinimalSvfCascadeSse2": "minimal SVF cascade, SSE2",
    "BM_JuceBiquadCascade": "juce IIR<double> cascade",
}

print()
ctx = doc.get("context", {})
for key in sorted(k for k in ctx if k.startswith(("audio_path_fingerprint", "max_diff"))):
    print(f"{key:40s} {ctx[key]}")
print()
print(f"{'benchmark (median)':28s} {'ns/frame':>10s} {'cv %':>6s} {'x realtime':>11s}")
for key, label in names.items():
    median = ns(key)
    mean, sd = ns(key, "mean"), ns(key, "stddev")
    cv = 100.0 * sd / mean if mean else 0.0
    realtime = 1e9 / 48000.0 / median
    print(f"{label:28s} {median:10.2f} {cv:6.1f} {realtime:11.1f}")

static, glide = ns("BM_AudioPathStatic"), ns("BM_AudioPathGliding")
svf, juce = ns("BM_MinimalSvfCascade"), ns("BM_JuceBiquadCascade")
svf2 = ns("BM_MinimalSvfCascadeSse2")
print()
print(f"static  / minimal SVF         {static / svf:6.3f}")
print(f"static  / juce biquads        {static / juce:6.3f}")
print(f"gliding / minimal SVF         {glide / svf:6.3f}")
print(f"gliding / juce biquads        {glide / juce:6.3f}")
print(f"static  / minimal SVF, SSE2   {static / svf2:6.3f}   (information: same vector kernel as the path)")
print(f"gliding / minimal SVF, SSE2   {glide / svf2:6.3f}")
print()

heavy = max(static, glide)
targets = [
    ("static within 1.5x of the minimal cascade", static / svf <= 1.5),
    ("gliding within 2x of the minimal cascade", glide / svf <= 2.0),
    ("heavy configuration at least 100x realtime", 1e9 / 48000.0 / heavy >= 100.0),
]
missed = 0
for label, ok in targets:
    print(f"{'MET   ' if ok else 'MISSED'} {label}")
    missed += not ok
sys.exit(1 if missed else 0)
PY
