#!/usr/bin/env bash
# Installs what is missing, builds every test tree and runs each through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
# The text readers under libFuzzer: seeds and a fixed further run.
scripts/fuzz.sh replay

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLORA_WERROR=ON
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer; a leak fails too.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLORA_SANITIZE=ON -DVELLORA_WERROR=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
