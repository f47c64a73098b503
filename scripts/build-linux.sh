#!/usr/bin/env bash
# Linux VST3, tests and benchmarks in build/; the bundle is installed into ~/.vst3.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$TAMLO_ROOT"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
ninja -C build -j "$TAMLO_JOBS"
bundle="build/VeskaroEqTamlo_artefacts/Release/VST3/VESKARO EQ TAMLO.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/VESKARO EQ TAMLO.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "installed $HOME/.vst3/VESKARO EQ TAMLO.vst3"
