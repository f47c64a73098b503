#!/usr/bin/env bash
# Runs every test of every build that setup.sh made.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$TAMLO_ROOT"
status=0
for dir in build build-*; do
    [ -f "$dir/CTestTestfile.cmake" ] || continue
    echo "== ctest in $dir"
    ctest --test-dir "$dir" --output-on-failure -j "$TAMLO_JOBS" --timeout 900 || status=1
done
exit $status
