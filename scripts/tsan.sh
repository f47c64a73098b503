#!/usr/bin/env bash
# The race build in build-tsan/: the plug-in's code and the toolkit with ThreadSanitizer, and the
# test areas that run threads of ours or the toolkit's beside the message thread, then runs them
# (TAMLO_TSAN_AREAS picks others). Not one of setup.sh's build steps: run it by hand. The host
# area is left out: its exit tests end the host with the plug-in's threads alive on purpose, and
# the toolkit's static locks are destroyed under them at exit (Timer, curl).
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$TAMLO_ROOT"
areas=${TAMLO_TSAN_AREAS:-concurrency;editor;engine;state;state-host;updates}
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DTAMLO_TSAN=ON -DTAMLO_BUILD_BENCHMARKS=OFF "-DTAMLO_TEST_AREAS=$areas"
ninja -C build-tsan -j "$TAMLO_JOBS"
# ThreadSanitizer needs a narrower address-space randomisation than newer kernels default to.
runner=()
if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ] && command -v setarch >/dev/null; then
    runner=(setarch "$(uname -m)" -R)
fi
"${runner[@]}" ctest --test-dir build-tsan --output-on-failure -j "$TAMLO_JOBS" --timeout 900
