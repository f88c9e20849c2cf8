#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite twice: once plain, once
# under AddressSanitizer and UndefinedBehaviorSanitizer; between them builds the Debian
# package and checks it unpacked in a throw-away folder; last, fuzzes each libFuzzer harness
# for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --timeout 300

# Under the loosest umask a builder may have: the package's modes must not follow it.
(umask 000 && scripts/package.sh)
bash tests/install/package_test.sh build-package/nightglow_*.deb build/tests/install/check_icons

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DNIGHTGLOW_SANITIZE=ON -DNIGHTGLOW_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize -j "$jobs" --timeout 600

tests/fuzz/run.sh
