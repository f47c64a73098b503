#!/usr/bin/env bash
# 64-bit Windows VST3 and its Wine-run tests in build-win/, cross-built with MinGW-w64.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$TAMLO_ROOT"
bash scripts/mingw-deps.sh
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TAMLO_ROOT/cmake/mingw-w64.cmake" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DTAMLO_BUILD_BENCHMARKS=OFF
# Everything this build configures: the DLL bundle and the Windows test programs.
ninja -C build-win -j "$TAMLO_JOBS"
echo "built build-win/VeskaroEqTamlo_artefacts/Release/VST3/VESKARO EQ TAMLO.vst3"
