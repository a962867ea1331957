#!/usr/bin/env bash
# The desktop game's cost in a real window under Xvfb, next to an empty SDL window
# (bench/window/EmptyWindow.cpp) drawn the same way in the same run. For each case:
# start the program, let it settle for 10 s, then pidstat over 30 s; print CPU % of one
# core, frames per second (the game's own count), peak resident memory and the time
# from start to the first frame.
#   tools/bench-desktop.sh [--renderer auto|software|gpu] [--cases "empty new-game late-game battery-saver"]
# battery-saver waits the minute without input first (it runs 100 s).
set -euo pipefail
cd "$(dirname "$0")/.."
renderer=auto
cases="empty new-game late-game battery-saver"
while [ $# -gt 0 ]; do
  case $1 in
    --renderer) renderer=$2; shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    *) echo "usage: $0 [--renderer auto|software|gpu] [--cases \"...\"]" >&2; exit 2 ;;
  esac
done
settle=10 window=30
for tool in Xvfb pidstat; do
  command -v $tool >/dev/null || { echo "$tool is missing (tools/deps.sh installs it)" >&2; exit 2; }
done
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target eggtower eggtower-shots empty_window >/dev/null
bin=build/release
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1080x1920x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
sleep 1
export DISPLAY=$display

# Runs one program for settle + window seconds (or longer, for the saver's idle minute)
# and prints a row of the table. $1 name, $2 seconds before the measurement, rest: command.
measure() {
  local name=$1 before=$2; shift 2
  local log=$work/$name.log
  "$@" >"$log" 2>&1 &
  local pid=$!
  sleep "$before"
  local cpu
  cpu=$(LC_ALL=C pidstat -u -p "$pid" "$window" 1 | awk '/^Average/ && $3 ~ /^[0-9]+$/ {print $8}')
  local peak
  peak=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  local fps first path
  # The game reports its frame rate every 10 s: the last three reports cover the window.
  fps=$({ grep '^frame rate:' "$log" || true; } | tail -n 3 | awk '{s += $3; n++} END {if (n) printf "%.1f", s / n; else print "60 (vsync/paced)"}')
  first=$({ grep -o 'start-up to first frame: [0-9.]*' "$log" || true; } | awk '{print $NF}')
  path=$({ grep -o 'Drawing with the [^:]*' "$log" || true; } | sed 's/Drawing with the //')
  printf '%-15s %7s %%  %10s  %8s MB  %8s ms  %s\n' "$name" "${cpu:-?}" "$fps" "$peak" "${first:-?}" "${path:-$empty_path}"
}

# The empty program draws the way the game chose to (asked for, or measured: the log says).
probe=$work/probe.log
XDG_DATA_HOME=$work/probe "$bin/apps/eggtower" --renderer "$renderer" --no-audio --frames 2 >"$probe" 2>&1 || true
if grep -q 'Drawing with the software' "$probe"; then empty_renderer=software; else empty_renderer=gpu; fi
empty_path="empty window, $empty_renderer"
echo "Renderer: $(grep -o 'Drawing with the .*' "$probe" | sed 's/Drawing with the //')"
printf '%-15s %9s  %10s  %11s  %11s  %s\n' case "CPU" "fps" "peak RSS" "first frame" path
game=("$bin/apps/eggtower" --renderer "$renderer" --no-audio --stats)
for c in $cases; do
  case $c in
    empty) measure empty "$settle" "$bin/bench/empty_window" --renderer "$empty_renderer" ;;
    new-game) XDG_DATA_HOME=$work/new measure new-game "$settle" "${game[@]}" ;;
    late-game)
      "$bin/apps/eggtower-shots" --write-store late-game-30 "$work/late" >/dev/null
      XDG_DATA_HOME=$work/late measure late-game "$settle" "${game[@]}" ;;
    battery-saver) XDG_DATA_HOME=$work/saver measure battery-saver $((60 + settle)) "${game[@]}" ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
done
