#!/bin/sh
# start <dir>: an Xvfb on the first free display number from 70, written to <dir>/display;
# it ends by itself after an hour if stop never comes. TAMLO_XVFB_SCREEN sets its screen
# (default 1600x1000x24).
# stop <dir>: ends it.
set -eu
action="$1"
dir="$2"
case "$action" in
    start)
        mkdir -p "$dir"
        # A repeated start (ctest --repeat runs the fixture again) replaces the earlier server.
        [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null || true
        rm -f "$dir/display" "$dir/display.tmp" "$dir/pid"
        # Numbers from 70 up: toolkits fall back to :0 when DISPLAY is unset, and a test without a
        # display must never reach this server. Starts take turns: two at once (tests run in
        # parallel) both found the same number free, and the one whose server lost the race for it
        # saw the other's server answer and took it for its own, so two tests shared one screen.
        exec 9>"/tmp/tamlo-xvfb-start.lock"
        flock 9
        for n in $(seq 70 99); do
            [ -e "/tmp/.X$n-lock" ] && continue
            # Every descriptor goes to a file: ctest waits for the pipes it gave this script.
            setsid timeout 3600 Xvfb ":$n" -screen 0 "${TAMLO_XVFB_SCREEN:-1600x1000x24}" -noreset -nolisten tcp \
                </dev/null >"$dir/xvfb.log" 2>&1 9>&- &
            echo $! >"$dir/pid"
            tries=0
            while kill -0 "$(cat "$dir/pid")" 2>/dev/null && ! DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; do
                tries=$((tries + 1))
                [ "$tries" -gt 100 ] && break
                sleep 0.1
            done
            if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
                echo "$n" >"$dir/display.tmp"
                break
            fi
            kill "$(cat "$dir/pid")" 2>/dev/null || true
        done
        exec 9>&-
        if [ ! -s "$dir/display.tmp" ]; then
            echo "xvfb: no display could be started" >&2
            cat "$dir/xvfb.log" >&2 || true
            exit 1
        fi
        DISPLAY=":$(cat "$dir/display.tmp")"
        export DISPLAY
        xdpyinfo >/dev/null
        # With no window manager running, JUCE's X11 code fails on atoms it expects one to have made.
        for atom in WM_STATE WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS WM_CHANGE_STATE \
                    _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_STATE_FULLSCREEN _NET_WM_WINDOW_TYPE \
                    _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO _MOTIF_WM_HINTS _NET_WM_PING \
                    _NET_FRAME_EXTENTS _NET_WORKAREA _NET_WM_ALLOWED_ACTIONS _NET_WM_ACTION_MOVE \
                    _NET_WM_ACTION_RESIZE _NET_WM_ACTION_CLOSE _NET_WM_ACTION_MINIMIZE \
                    _NET_WM_ACTION_MAXIMIZE_HORZ _NET_WM_ACTION_MAXIMIZE_VERT _NET_WM_ACTION_FULLSCREEN \
                    _NET_WM_NAME _NET_WM_ICON _NET_WM_PID _NET_ACTIVE_WINDOW _NET_WM_USER_TIME \
                    _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_ABOVE; do
            xprop -root -f TAMLO_TMP 32a -set TAMLO_TMP "$atom"
        done
        xprop -root -remove TAMLO_TMP
        mv "$dir/display.tmp" "$dir/display"
        echo "xvfb on :$(cat "$dir/display")"
        ;;
    stop)
        if [ -f "$dir/pid" ]; then
            kill "$(cat "$dir/pid")" 2>/dev/null || true
            rm -f "$dir/pid" "$dir/display"
        fi
        ;;
esac
