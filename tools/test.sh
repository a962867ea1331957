#!/usr/bin/env bash
# Installs what is missing, builds every configuration the tests need once, and runs
# every test: the release build (tests and benchmarks built; benchmarks not run),
# the address+undefined-behaviour sanitizer build, and the thread-sanitizer build
# of the threaded suites.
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
run asan
ctest --preset asan -j "$jobs"
run tsan ads_tests
ctest --preset tsan -j "$jobs"
echo "All test configurations passed."
