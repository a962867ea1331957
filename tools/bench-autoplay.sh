#!/usr/bin/env bash
# How fast the scenario runner plays: HOURS of autoplay from a new game (default 24) at
# ten frames a second with ads on, in a release build. Prints the wall time of the whole
# run and the pace at each game hour (wall seconds per game hour: flat when the run's
# cost grows linearly with game time).
#   tools/bench-autoplay.sh [HOURS]
set -euo pipefail
cd "$(dirname "$0")/.."
hours=${1:-24}
sim=build/release/apps/eggtower-sim
[ -x "$sim" ] || { echo "build the release preset first: cmake --build --preset release" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'start\nads auto on\nfps 10\nautoplay %s dump-every 3600\ndump end\n' $((hours * 3600)) > "$work/script.txt"
TIMEFORMAT="$hours h of autoplay: %R s wall, %U s user"
time "$sim" "$work/script.txt" --quiet --plot "$work/plot.svg" > /dev/null
sed -n 's/^<!-- pace: \(.*\) -->$/  \1/p' "$work/plot.svg"
