#!/bin/sh
# create <dir>: a fresh 64-bit Wine prefix, booted and idle. stop <dir>: ends its wineserver.
set -eu
action="$1"
export WINEPREFIX="$2" WINEDEBUG=-all
case "$action" in
    create)
        rm -rf "$WINEPREFIX"
        # No Mono or Gecko: nothing here needs them, and their installers would ask on a display.
        WINEDLLOVERRIDES="mscoree,mshtml=" /usr/lib/wine/wine64 wineboot --init
        /usr/lib/wine/wineserver -w
        test -d "$WINEPREFIX/drive_c/windows/system32"
        ;;
    stop)
        [ -d "$WINEPREFIX" ] && /usr/lib/wine/wineserver -k || true
        ;;
esac
