#!/bin/sh
# on-own-display.sh <program> [args...]: runs the program on an Xvfb of its own, so the real
# input events it sends never meet other tests' windows.
set -eu
support="$(cd "$(dirname "$0")/../support" && pwd)"
dir="$(mktemp -d)"
trap 'sh "$support/xvfb.sh" stop "$dir"; rm -rf "$dir"' EXIT
sh "$support/xvfb.sh" start "$dir" >/dev/null
DISPLAY=":$(cat "$dir/display")" "$@"
