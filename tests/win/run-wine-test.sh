#!/bin/sh
# run-wine-test.sh <program.exe> [args...]: runs a Windows test program under Wine's 64-bit loader.
# With TAMLO_TEST_DISPLAY_FILE set, the program gets the X display that the display fixture
# wrote there; without it, no display at all, so nothing opens on a developer's desktop.
set -eu
if [ -n "${TAMLO_TEST_DISPLAY_FILE:-}" ]; then
    if [ ! -s "$TAMLO_TEST_DISPLAY_FILE" ]; then
        echo "run-wine-test: no display in $TAMLO_TEST_DISPLAY_FILE (did the display fixture run?)" >&2
        exit 1
    fi
    DISPLAY=":$(cat "$TAMLO_TEST_DISPLAY_FILE")"
    export DISPLAY
else
    unset DISPLAY
fi
exec /usr/lib/wine/wine64 "$@"
