#!/usr/bin/env bash
# The native tests with AddressSanitizer and UBSan in build-asan/: the plug-in's code, the bundle
# that the host tests load and the host programs themselves (no benchmarks, no Ardour session).
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$TAMLO_ROOT"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DTAMLO_SANITIZE=ON -DTAMLO_BUILD_BENCHMARKS=OFF
ninja -C build-asan -j "$TAMLO_JOBS"
