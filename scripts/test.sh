#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite twice:
# once plain, once under AddressSanitizer and UndefinedBehaviorSanitizer;
# then fuzzes each libFuzzer harness for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --timeout 300

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DNIGHTGLOW_SANITIZE=ON -DNIGHTGLOW_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize -j "$jobs" --timeout 600

tests/fuzz/run.sh
