#!/usr/bin/env bash
# Installs what is missing, builds every test tree and runs each through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
# The text readers under libFuzzer: seeds and a fixed further run.
scripts/fuzz.sh replay

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"
