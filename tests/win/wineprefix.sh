#!/bin/sh
# create <dir> [<display file> <wine_desktop.exe>]: a fresh 64-bit Wine prefix, booted and idle;
# with a display, its desktop is then held open on that X display for the whole run
# (wine_desktop.c says why). stop <dir>: ends its wineserver and every program in it.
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
        if [ $# -ge 4 ]; then
            DISPLAY=":$(cat "$3")"
            export DISPLAY
            log="$WINEPREFIX/wine_desktop.log"
            # Bounded even if stop never comes; no descriptor of ctest's is kept.
            setsid timeout 3600 /usr/lib/wine/wine64 "$4" </dev/null >"$log" 2>&1 &
            tries=0
            until grep -q '^ready' "$log" 2>/dev/null; do
                tries=$((tries + 1))
                if [ "$tries" -gt 300 ] || grep -q '^no display' "$log"; then
                    echo "wineprefix: the desktop did not come up on $DISPLAY" >&2
                    cat "$log" >&2
                    exit 1
                fi
                sleep 0.1
            done
            grep '^ready' "$log"
        fi
        ;;
    stop)
        [ -d "$WINEPREFIX" ] && /usr/lib/wine/wineserver -k || true
        ;;
esac
