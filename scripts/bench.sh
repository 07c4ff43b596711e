#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them: the reader's master pass, then
# dgnhost's survey, load, info and picture.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDGN_BUILD_BENCH=ON \
    -DDGN_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)"
build-bench/bench/read_bench "$@"
build-bench/bench/dgnhost_bench "$@"
