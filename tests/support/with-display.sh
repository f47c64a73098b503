#!/bin/sh
# with-display.sh <display file> <program> [args...]: runs a native test program on the run's own
# Xvfb, whose number the display fixture wrote into the file; with no such file, with no display
# at all, so nothing ever opens on a developer's desktop.
set -eu
file="$1"
shift
if [ -s "$file" ]; then
    DISPLAY=":$(cat "$file")"
    export DISPLAY
else
    unset DISPLAY
fi
exec "$@"
