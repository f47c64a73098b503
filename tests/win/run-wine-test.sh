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
# Now and then Wine ends a program before it has run at all: no output, a failing status. A test
# program always prints its banner first, so only a run without one is tried once more; a test
# that ran and failed is reported as it is.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for try in 1 2; do
    status=0
    /usr/lib/wine/wine64 "$@" >"$log" 2>&1 </dev/null || status=$?
    cat "$log"
    if [ "$status" -eq 0 ] || grep -q '^\[==========\]' "$log" || [ "$try" -eq 2 ]; then
        exit "$status"
    fi
    echo "run-wine-test: Wine ended the program before it started (status $status); running it once more" >&2
    sleep 1
done
