#!/usr/bin/env bash
# libFuzzer targets (clang, AddressSanitizer, UBSan) for every reader of outside data in build-fuzz/.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$TAMLO_ROOT"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DTAMLO_BUILD_TESTS=ON -DTAMLO_BUILD_BENCHMARKS=OFF -DTAMLO_FUZZ=ON
ninja -C build-fuzz -j "$TAMLO_JOBS" tests/fuzz/all
