#!/usr/bin/env bash
# Builds and runs every test in both configurations: normal (g++), and with AddressSanitizer
# and UndefinedBehaviorSanitizer (clang++, halting at the first report, leaks included);
# builds the benchmarks in release mode (running none); runs dgnhost's tests again under
# ThreadSanitizer; then runs the fuzz targets for a bounded time and the Windows check.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

run_config() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

# Each configuration names its compiler (an existing build folder keeps the one it was
# configured with otherwise), and warnings in the project's own code fail the build, as
# in CI.
run_config build -DCMAKE_CXX_COMPILER=g++ -DDGN_WERROR=ON

# Every benchmark program, built as scripts/bench.sh builds it (in its folder), so that a
# benchmark the code has moved away from fails here; none is run.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
    -DDGN_BUILD_BENCH=ON -DDGN_BUILD_TESTS=OFF -DDGN_WERROR=ON >/dev/null
cmake --build build-bench -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    run_config build-asan -DCMAKE_CXX_COMPILER=clang++ -DDGN_SANITIZE=ON -DDGN_WERROR=ON

# dgnhost's threads (the picture's workers, the survey beside the load) under
# ThreadSanitizer: its tests, and the dgnhost and module they run, built with it.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DDGN_SANITIZE_THREADS=ON -DDGN_WERROR=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target dgnhost_tests dgnhost
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/tools/dgnhost_tests

bash scripts/fuzz.sh "${DGN_FUZZ_SECONDS:-60}"

# The module as a Windows DLL, built with mingw-w64 and used under Wine.
bash scripts/windows.sh
