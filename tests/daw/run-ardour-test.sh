#!/usr/bin/env bash
# run-ardour-test.sh <VST3 folder> <work folder>
# Ardour 7 headless: one session per process (a second close_session in one process hangs).
set -uo pipefail
vst3_dir=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
bundle="$vst3_dir/VESKARO EQ TAMLO.vst3"
if [ ! -f "$bundle/Contents/x86_64-linux/VESKARO EQ TAMLO.so" ]; then
    echo "FAIL: the VST3 bundle is missing: $bundle (build VeskaroEqTamlo_VST3 first)"
    exit 1
fi
command -v ardour7-lua >/dev/null || { echo "FAIL: ardour7-lua not installed"; exit 1; }

rm -rf "$work"
mkdir -p "$work/home"
# A private home keeps Ardour's plug-in cache and settings away from the user's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"

# Ardour's own scanner describes the bundle into the cache that the session reads.
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 /usr/lib/ardour7/ardour-vst3-scanner -v "$bundle" >"$work/scan.log" 2>&1 \
    || { cat "$work/scan.log"; echo "FAIL: VST3 scan"; exit 1; }

run() {
    local script=$1 log="$work/$1.log"
    timeout 180 ardour7-lua "$here/$script" "$here" "$vst3_dir" "$work/session" >"$log" 2>&1
    local status=$?
    grep -E "^(ok|FAIL):|dB" "$log"
    if [ $status -ne 0 ] || ! grep -q "^TAMLO-DAW-OK" "$log"; then
        tail -n 40 "$log"
        echo "FAIL: $script (status $status)"
        exit 1
    fi
}
run save-session.lua
run reopen-session.lua
echo "ardour round trip passed"
