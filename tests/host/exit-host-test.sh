#!/bin/sh
# exit-host-test.sh <case> <how> <runner...> <program>: runs tamlo_exit_host (ExitHostMain.cpp)
# through the runner (a display script, or Wine's) and fails unless the process ends with status
# 0, without a thread killed by force, and within a second of the host letting go: a host that
# stalls or hangs at its end loses the user's session. The bound is a fault's, not a speed
# target: a clean end takes a few tens of milliseconds, a stall seconds.
#
# case: audio | editor | check, or check-stalled: a check that a silent peer holds at the end
# (the fetch goes through a local proxy that accepts and never answers). On Linux the checker's
# end waits for the cut fetch, which curl lets go at its next timer, at the latest its 3 s
# connection timeout: the build gives that case 3.5 s there (TAMLO_EXIT_LIMIT_MS).
set -eu
what="$1"
how="$2"
shift 2
limit_ms=${TAMLO_EXIT_LIMIT_MS:-1000}

dir="$(mktemp -d)"
listener=""
cleanup() {
    [ -n "$listener" ] && kill "$listener" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

if [ "$what" = check-stalled ]; then
    what=check
    python3 -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
held = []
while True:
    held.append(s.accept()[0])
    open(sys.argv[2], "w").write(str(len(held)))
' "$dir/port" "$dir/held" &
    listener=$!
    tries=0
    until [ -s "$dir/port" ]; do
        tries=$((tries + 1))
        [ "$tries" -gt 100 ] && { echo "exit-host-test: the silent peer did not start" >&2; exit 1; }
        sleep 0.1
    done
    https_proxy="http://127.0.0.1:$(cat "$dir/port")"
    http_proxy="$https_proxy"
    export https_proxy http_proxy
fi

status=0
"$@" "$what" "$how" >"$dir/out" 2>&1 || status=$?
ended=$(date +%s%3N)
cat "$dir/out"

at=$(sed -n 's/.*ending with everything alive at \([0-9]*\).*/\1/p' "$dir/out")
if [ -z "$at" ]; then
    echo "exit-host-test: the host never reached its end (status $status)" >&2
    exit 1
fi
took=$((ended - at))
echo "exit-host-test: $what/$how ended with status $status, $took ms after the host let go"
if grep -q "killing thread" "$dir/out"; then
    echo "exit-host-test: a thread was killed by force" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "exit-host-test: status $status" >&2
    exit 1
fi
if [ -n "$listener" ] && [ ! -s "$dir/held" ]; then
    echo "exit-host-test: the check never reached the silent peer" >&2
    exit 1
fi
if [ "$took" -gt "$limit_ms" ]; then
    echo "exit-host-test: the end stalled for $took ms" >&2
    exit 1
fi
