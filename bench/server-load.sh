#!/usr/bin/env bash
# Load benchmark of eggtower-server on loopback: requests per second and p50/p99
# latency of login, time, events (100-event batches) and save, on SQLite and on a
# throwaway PostgreSQL cluster. The server (and PostgreSQL) run pinned to two cores
# (taskset -c 0,1); wrk runs on four others. Bounded: each run lasts DURATION seconds
# (default 10). The server runs as it would for players: it writes its line per request
# and its rate limits are on (set high enough never to refuse). Besides wrk's figures
# each run prints the server's own CPU time per request (user + system, from
# /proc/PID/stat), which a machine shared with other work disturbs less than the rate.
# Not part of the test command.
# Usage: bench/server-load.sh [DURATION] [sqlite|postgresql|both] [login,time,events,save]
#   SERVER=path/to/eggtower-server picks another build (e.g. to compare two).
set -euo pipefail
cd "$(dirname "$0")/.."
duration=${1:-10}
which=${2:-both}
modes=,${3:-login,time,events,save},
server=${SERVER:-build/release/apps/eggtower-server}
[ -x "$server" ] || { cmake --preset release >/dev/null && cmake --build --preset release -j 4 --target eggtower-server; }
work=$(mktemp -d /tmp/egg-load-XXXXXX)
pids=()
pgbin=/usr/lib/postgresql/15/bin
as_pg=""
[ "$(id -u)" -eq 0 ] && as_pg="runuser -u postgres --"
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -d "$work/pg" ] && $as_pg $pgbin/pg_ctl -D "$work/pg" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# wrk scripts: each thread logs in as a player of its own where a session is needed.
cat >"$work/common.lua" <<'LUA'
local counter = 0
local threads = {}
function setup(thread)
  thread:set("id", #threads + 1)
  table.insert(threads, thread)
end
LUA
cat >"$work/login.lua" <<'LUA'
dofile(os.getenv("EGG_LUA_DIR") .. "/common.lua")
local n = 0
request = function()
  n = n + 1
  return wrk.format("POST", "/v1/login", {["Content-Type"] = "application/json"},
    string.format('{"kind":"custom","id":"load-%d-%d-%d"}', id, os.time(), n))
end
LUA
cat >"$work/session.lua" <<'LUA'
dofile(os.getenv("EGG_LUA_DIR") .. "/common.lua")
local tokens = {}
for line in io.lines(os.getenv("EGG_LUA_DIR") .. "/tokens") do table.insert(tokens, line) end
local mode = os.getenv("EGG_LOAD_MODE")
local revision = 0
local events = {}
for i = 1, 100 do events[i] = string.format('{"id":"floor_bought","timeMs":%d,"value":1.5}', i) end
local batch = '{"events":[' .. table.concat(events, ",") .. ']}'
request = function()
  local headers = {["Authorization"] = "Bearer " .. tokens[id], ["Content-Type"] = "application/json"}
  if mode == "time" then return wrk.format("GET", "/v1/time", headers) end
  if mode == "events" then return wrk.format("POST", "/v1/events", headers, batch) end
  return wrk.format("PUT", "/v1/save", headers, string.format(
    '{"baseRevision":%d,"data":{"PLayerLevel":{"i":12},"floors_amount":{"i":5},"money":{"d":123456.5}}}', revision))
end
response = function(status, headers, body)
  if mode == "save" then
    local r = body:match('"revision":(%d+)')
    if r then revision = tonumber(r) end
  end
end
LUA

start_server() { # database
  local log="$work/server.log"
  taskset -c 0,1 "$server" --port 0 --data "$work" --database "$1" \
    --rate-per-address 1000000 --rate-per-token 1000000 --threads 64 2>"$log" &
  pids+=($!)
  for _ in $(seq 200); do
    port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log" | head -1)
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  echo "server did not start: $(cat "$log")"; exit 1
}

cpu_ticks() { # user + system clock ticks of the server so far
  awk '{print $14 + $15}' "/proc/${pids[-1]}/stat"
}

run() { # label, wrk threads, connections, script, mode
  [[ $modes == *,$1,* ]] || return 0
  local out before after
  before=$(cpu_ticks)
  out=$(EGG_LUA_DIR="$work" EGG_LOAD_MODE=${5:-} taskset -c 2,3,4,5 timeout $((duration + 20)) \
        wrk -t"$2" -c"$3" -d"${duration}s" --latency -s "$work/$4" "http://127.0.0.1:$port")
  after=$(cpu_ticks)
  local rps p50 p99 errors requests cpu
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errors=$(awk '/Non-2xx/ {print $5}' <<<"$out")
  requests=$(awk '/requests in/ {print $1}' <<<"$out")
  cpu=$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v n="$requests" 'BEGIN { printf "%.0f", t / hz / n * 1e6 }')
  printf "%-11s %-7s %10s req/s   p50 %8s   p99 %8s   non-2xx %s   server CPU %s us/request\n" \
    "$backend" "$1" "$rps" "$p50" "$p99" "${errors:-0}" "$cpu"
  [ "$1" = events ] && printf "%-11s %-7s %10.0f events/s\n" "$backend" "" "$(awk -v r="$rps" 'BEGIN { print r * 100 }')"
  return 0
}

bench() { # database
  start_server "$1"
  : >"$work/tokens"
  for i in $(seq 8); do
    token=$(curl -s -XPOST "http://127.0.0.1:$port/v1/login" -d "{\"kind\":\"custom\",\"id\":\"load-session-$i\"}" |
      sed -n 's/.*"sessionToken":"\([0-9a-f]*\)".*/\1/p')
    echo "$token" >>"$work/tokens"
  done
  [ "$(wc -l <"$work/tokens")" -eq 8 ] || { echo "no sessions for the benchmark"; exit 1; }
  run login 4 32 login.lua
  run time 8 32 session.lua time
  run events 8 16 session.lua events
  run save 8 8 session.lua save # one connection per player: each save grows from the last
  kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true
}

echo "eggtower-server on 2 cores (taskset -c 0,1), wrk on 4 others, ${duration}s per run"
if [ "$which" != postgresql ]; then
  backend=sqlite; bench "$work/eggtower.sqlite"
fi
if [ "$which" != sqlite ]; then
  backend=postgresql
  mkdir "$work/pg"; [ -n "$as_pg" ] && chown postgres "$work" "$work/pg"
  $as_pg $pgbin/initdb -A trust -U postgres -D "$work/pg" >/dev/null
  # The database shares the server's two cores.
  $as_pg taskset -c 0,1 $pgbin/pg_ctl -D "$work/pg" -l "$work/pg.log" -w \
    -o "-k $work -c listen_addresses='' -c max_connections=200 -c synchronous_commit=on" start >/dev/null
  bench "postgresql://postgres@/postgres?host=$work"
fi
