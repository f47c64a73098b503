#!/bin/sh
# small-stack.sh <program> [args...]: runs the program with a 1 MiB main-thread stack, the default
# of a Windows process, so that a reader recursing per nesting level fails here as it would there.
set -eu
ulimit -s 1024
exec "$@"
