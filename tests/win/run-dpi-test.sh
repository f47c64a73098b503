#!/bin/sh
# run-dpi-test.sh <dpi> <prefix folder> <program.exe> [args...]: runs a Windows test program in a
# fresh Wine prefix of its own whose display resolution (HKCU\Control Panel\Desktop LogPixels)
# is <dpi>, on an X display of its own large enough for the editor's largest size at 2x. A
# prefix of its own: a DPI-aware program there sees the scale, while the shared prefix's tests
# keep 96 dpi. The prefix and the display are removed afterwards.
set -eu
dpi="$1"
WINEPREFIX="$2"
shift 2
export WINEPREFIX WINEDEBUG=-all
here="$(cd "$(dirname "$0")" && pwd)"
support="$here/../support"
display="$(mktemp -d)"
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"; sh "$support/xvfb.sh" stop "$display"; rm -rf "$display"' EXIT
TAMLO_XVFB_SCREEN=3200x2000x24 sh "$support/xvfb.sh" start "$display" >/dev/null
DISPLAY=":$(cat "$display/display")"
export DISPLAY
rm -rf "$WINEPREFIX"
# Wine now and then ends a program before it has run (see run-wine-test.sh): a setup step that
# fails is run once more, and one that fails twice shows what it printed.
setup() {
    for try in 1 2; do
        if "$@" >"$display/setup.log" 2>&1 </dev/null; then
            /usr/lib/wine/wineserver -w
            return 0
        fi
        /usr/lib/wine/wineserver -w || true
        [ "$try" -eq 1 ] && echo "run-dpi-test: '$*' failed; running it once more" >&2
        sleep 1
    done
    echo "run-dpi-test: '$*' failed twice:" >&2
    cat "$display/setup.log" >&2
    return 1
}
# Booted on the display, so the prefix's desktop has display devices (see wine_desktop.c).
setup env WINEDLLOVERRIDES="mscoree,mshtml=" /usr/lib/wine/wine64 wineboot --init
setup /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
TAMLO_TEST_DISPLAY_FILE="$display/display" sh "$here/run-wine-test.sh" "$@"
