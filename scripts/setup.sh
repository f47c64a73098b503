#!/usr/bin/env bash
# Installs every Debian package the project needs, then builds and installs the plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
for step in scripts/build-*.sh; do
    echo "== $step"
    bash "$step"
done
