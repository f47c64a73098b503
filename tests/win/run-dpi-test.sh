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
# Booted on the display, so the prefix's desktop has display devices (see wine_desktop.c).
WINEDLLOVERRIDES="mscoree,mshtml=" /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver -w
/usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w
TAMLO_TEST_DISPLAY_FILE="$display/display" sh "$here/run-wine-test.sh" "$@"
