#!/usr/bin/env bash
# The server's fuzz run: 100,000 malformed requests (bad JSON, wrong types, huge
# fields, bad tokens, truncated bodies, unknown paths) against the real service in the
# address+undefined-behaviour sanitizer build. Every answer must be a 4xx; the run
# stops at the first that is not, or at the first sanitizer report.
# Usage: tools/server-fuzz.sh [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-100000}
cmake --preset asan >/dev/null
cmake --build --preset asan -j 4 --target server_tests
EGG_FUZZ_REQUESTS=$count build/asan/tests/server_tests --gtest_filter='Fuzz.*'
