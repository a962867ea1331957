#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: the desktop window when
# a display is available, otherwise the headless scenario runner.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target eggtower eggtower-sim 2>/dev/null ||
  cmake --build --preset release -j "$(nproc)"
if [ -x build/release/apps/eggtower ]; then
  exec build/release/apps/eggtower "$@"
fi
echo "The desktop front end is not built; running the headless scenario runner instead."
exec build/release/apps/eggtower-sim "$@"
