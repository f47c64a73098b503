#!/usr/bin/env bash
# Builds the throughput benchmarks in a build directory (default build/), runs them with
# repetitions and prints ns per stereo frame (per mono frame for the mono rows), the realtime
# factor at 48 kHz on one core, the audio path's speed-up on each SIMD path over the baseline
# routine (the block routine before the wavefront cascade, kept in the benchmark), its ratio to
# the minimal cascade, and whether each target is met. A path the CPU lacks is reported as
# skipped, never as met.
# Then the editor's costs per frame in the three size modes (tick, curve recompute, graph paint,
# whole editor paint, allocations per paint), the whole editor at 1440 x 900 at display scales 1,
# 1.5 and 2 in opaque fills of as many pixels, and whether the editor's targets are met.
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

cmake --build "$build" --target tamlo_benchmarks tamlo_editor_benchmarks -j "$TAMLO_JOBS"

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

status=0
python3 - "$json" <<'PY' || status=1
import json, sys

with open(sys.argv[1]) as f:
    doc = json.load(f)

stats = {}
for b in doc["benchmarks"]:
    if b.get("run_type") != "aggregate" or b.get("error_occurred"):
        continue
    stats.setdefault(b["run_name"], {})[b["aggregate_name"]] = b

def ns(name, agg="median"):
    return stats[name][agg]["ns_per_frame"] * 1e9

def cv(name):
    mean, sd = ns(name, "mean"), ns(name, "stddev")
    return 100.0 * sd / mean if mean else 0.0

print()
ctx = doc.get("context", {})
for key in sorted(k for k in ctx if k.startswith(("audio_path_fingerprint", "max_diff"))):
    print(f"{key:48s} {ctx[key]}")
print()

paths = [("sse2", "SSE2"), ("avx2", "AVX2"), ("avx512", "AVX-512")]
sets = ["static", "gliding", "static64", "light", "mono"]
print(f"{'benchmark (median)':34s} {'ns/frame':>9s} {'cv %':>6s} {'x realtime':>11s}")
rows = [f"BM_Baseline/{s}" for s in sets] + [f"BM_AudioPath/{p}/{s}" for p, _ in paths for s in sets]
rows += ["BM_MinimalSvfCascade", "BM_MinimalSvfCascadeSse2", "BM_JuceBiquadCascade"]
for key in rows:
    if key not in stats:
        continue
    m = ns(key)
    print(f"{key[3:]:34s} {m:9.2f} {cv(key):6.1f} {1e9 / 48000.0 / m:11.1f}")
print()

svf = ns("BM_MinimalSvfCascade")
# The block routine's speed-up over the baseline routine on main before the work on the audio
# path's overhead (static, 64-sample blocks, gliding; interleaved runs on the build machine, see
# the README), and the factor asked on top of each. SSE2 gliding keeps its earlier target.
before = {"sse2": (2.66, 2.18, 2.25), "avx2": (4.45, 3.08, 2.97), "avx512": (5.80, 4.17, 3.27)}
factors = {"sse2": (1.3, 1.3, None), "avx2": (1.3, 1.4, 1.2), "avx512": (1.3, 1.4, 1.3)}
earlier = {"sse2": (1.8, 1.5, 1.5), "avx2": (3.5, 0.0, 2.0), "avx512": (5.0, 0.0, 2.0)}
cases = [("static", "static"), ("static64", "static at 64-sample blocks"), ("gliding", "gliding")]

def target(p, i):
    f = factors[p][i]
    return max(earlier[p][i], round(before[p][i] * f, 2)) if f else earlier[p][i]

print("| path | static: x faster than baseline (target) | 64-sample blocks (target) | gliding (target) | static / minimal cascade | gliding / minimal cascade |")
print("|---|---|---|---|---|---|")
checks = []
for p, label in paths:
    if f"BM_AudioPath/{p}/static" not in stats:
        print(f"| {label} | skipped: CPU lacks {label} | | | | |")
        continue
    cells = []
    for i, (case, words) in enumerate(cases):
        r = ns(f"BM_Baseline/{case}") / ns(f"BM_AudioPath/{p}/{case}")
        t = target(p, i)
        cells.append(f"{r:.2f}x (>= {t}x)")
        checks.append((f"{label} {words} at least {t}x faster than the baseline routine ({r:.2f}x)", r >= t))
    print(f"| {label} | {' | '.join(cells)} | {ns(f'BM_AudioPath/{p}/static') / svf:.3f} | {ns(f'BM_AudioPath/{p}/gliding') / svf:.3f} |")
    li = ns("BM_Baseline/light") / ns(f"BM_AudioPath/{p}/light")
    # Not slower: within the benchmark's own noise of the baseline.
    checks.append((f"{label} light set (one Bell) not slower than the baseline ({li:.2f}x)", li >= 0.97))
    mo = ns("BM_Baseline/mono") / ns(f"BM_AudioPath/{p}/mono")
    checks.append((f"{label} heavy set in mono blocks not slower than the baseline ({mo:.2f}x)", mo >= 0.97))
print()
for p, label in paths:
    if f"BM_AudioPath/{p}/static" not in stats:
        print(f"SKIPPED {label}: skipped: CPU lacks {label}")

# The earlier targets, on the path the plug-in picks on this CPU (the widest it has).
widest = [p for p, _ in paths if f"BM_AudioPath/{p}/static" in stats][-1]
checks.append((f"static within 1.5x of the minimal cascade ({widest})", ns(f"BM_AudioPath/{widest}/static") / svf <= 1.5))
checks.append((f"gliding within 2x of the minimal cascade ({widest})", ns(f"BM_AudioPath/{widest}/gliding") / svf <= 2.0))
heavy = max(ns(f"BM_AudioPath/{p}/{s}") for p, _ in paths for s in ("static", "gliding") if f"BM_AudioPath/{p}/{s}" in stats)
checks.append(("heavy configuration at least 100x realtime on every path", 1e9 / 48000.0 / heavy >= 100.0))
missed = 0
for label, ok in checks:
    print(f"{'MET   ' if ok else 'MISSED'} {label}")
    missed += not ok
sys.exit(1 if missed else 0)
PY

editor_bin="$build/benchmarks/tamlo_editor_benchmarks"
editor_json="$build/benchmarks/tamlo_editor_benchmarks.json"
"${pin[@]}" "$editor_bin" \
    --benchmark_repetitions="$reps" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_min_time="$min_time" \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$editor_json" --benchmark_out_format=json >/dev/null

python3 - "$editor_json" <<'PY' || status=1
import json, sys

with open(sys.argv[1]) as f:
    doc = json.load(f)

stats = {}
for b in doc["benchmarks"]:
    if b.get("run_type") == "aggregate":
        stats.setdefault(b["run_name"], {})[b["aggregate_name"]] = b

def ms(name, size, agg="median"):
    b = stats[f"{name}/size:{size}"][agg]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]
    return b["real_time"] * scale

def cv(name, size):
    mean, sd = ms(name, size, "mean"), ms(name, size, "stddev")
    return 100.0 * sd / mean if mean else 0.0

def allocs(name, size, kind):
    return int(round(stats[f"{name}/size:{size}"]["median"][kind]))

sizes = {0: "940 x 600", 1: "1060 x 700", 2: "1440 x 900"}
print()
print(f"editor (medians, ms; cv % in brackets)   {doc.get('context', {}).get('allocation_origins', '')}")
print(f"{'size':11s} {'editor paint':>15s} {'graph paint':>15s} {'tick':>13s} {'curves':>13s} {'allocations own / renderer':>29s}")
for size, label in sizes.items():
    cells = [f"{ms(n, size):6.3f} ({cv(n, size):4.1f})" for n in ("BM_EditorPaint", "BM_GraphPaint", "BM_EditorTick", "BM_CurveRecompute")]
    a = f"editor {allocs('BM_EditorPaint', size, 'allocs_own')} / {allocs('BM_EditorPaint', size, 'allocs_renderer')}, " \
        f"graph {allocs('BM_GraphPaint', size, 'allocs_own')} / {allocs('BM_GraphPaint', size, 'allocs_renderer')}"
    print(f"{label:11s} {cells[0]:>15s} {cells[1]:>15s} {cells[2]:>13s} {cells[3]:>13s}   {a}")
print()

# The whole editor at 1440 x 900 logical at display scales, against one opaque fill of as many
# device pixels (the same machine, the same run): a paint at 1.5x or 2x costs what it does at 1:1
# per pixel when its kept images are drawn at the device's pixels.
def scaled(name, percent, agg="median"):
    b = stats[f"{name}/scale:{percent}"][agg]
    return b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]

def scaled_cv(name, percent):
    mean, sd = scaled(name, percent, "mean"), scaled(name, percent, "stddev")
    return 100.0 * sd / mean if mean else 0.0

fills = {}
print(f"{'scale':6s} {'device pixels':>15s} {'editor paint':>15s} {'opaque fill':>15s} {'fills':>6s} {'allocations own / renderer':>27s}")
for percent, label in ((100, "1:1"), (150, "1.5x"), (200, "2x")):
    paint, fill = scaled("BM_EditorPaintScaled", percent), scaled("BM_OpaqueFill", percent)
    fills[percent] = paint / fill
    b = stats[f"BM_EditorPaintScaled/scale:{percent}"]["median"]
    pixels = f"{round(1440 * percent / 100)} x {round(900 * percent / 100)}"
    print(f"{label:6s} {pixels:>15s} {paint:6.3f} ({scaled_cv('BM_EditorPaintScaled', percent):4.1f}) "
          f"{fill:6.3f} ({scaled_cv('BM_OpaqueFill', percent):4.1f}) {fills[percent]:6.2f}   "
          f"{int(round(b['allocs_own']))} / {int(round(b['allocs_renderer']))}")
print()

targets = [
    ("whole editor paint at 1440 x 900 at 1:1 within 3.0 opaque fills of its pixels", fills[100] <= 3.0),
    ("whole editor paint at 1440 x 900 at 1.5x within 3.5 opaque fills of its pixels", fills[150] <= 3.5),
    ("whole editor paint at 1440 x 900 at 2x within 3.5 opaque fills of its pixels", fills[200] <= 3.5),
    ("graph paint at 1440 x 900 within 2.0 ms", ms("BM_GraphPaint", 2) <= 2.0),
    ("whole editor paint at 1440 x 900 within 3.0 ms", ms("BM_EditorPaint", 2) <= 3.0),
    ("curve recompute at 1440 x 900 within 0.4 ms", ms("BM_CurveRecompute", 2) <= 0.4),
    ("at most 100 allocations of the editor's own per editor paint at 1440 x 900",
     allocs("BM_EditorPaint", 2, "allocs_own") <= 100),
]
missed = 0
for label, ok in targets:
    print(f"{'MET   ' if ok else 'MISSED'} {label}")
    missed += not ok
sys.exit(1 if missed else 0)
PY
exit $status
