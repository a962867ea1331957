#!/usr/bin/env bash
# Installs what is missing, builds every configuration the tests need once, and runs
# every test: the release build (tests and benchmarks built; benchmarks not run),
# the browser build (its number and store suites under node, then the end-to-end
# suite in chromium on a phone-sized touch screen), the address+undefined-behaviour
# sanitizer build, and the thread-sanitizer build of the threaded suites.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(nproc)
run() { # preset, targets...
  local preset=$1; shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" ${1:+--target "$@"}
}
run release
ctest --preset release -j "$jobs"
npm ci --no-audit --no-fund
JOBS=$jobs tools/web-build.sh
ctest --preset web -j "$jobs"
npm run --silent e2e
run asan
ctest --preset asan -j "$jobs"
run tsan ads_tests server_tests
ctest --preset tsan -j "$jobs"
echo "All test configurations passed."
