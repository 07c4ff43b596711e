#!/usr/bin/env bash
# Builds the fuzz target with clang++ (libFuzzer, ASan, UBSan), seeds its corpus from
# designs the builder writes and from ../shared/samples when present, and runs it for
# the given number of seconds (default 60). Any finding fails the run.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh || exit 1
seconds=${1:-60}
dir=build-fuzz
CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDGN_BUILD_FUZZ=ON -DDGN_SANITIZE=ON -DDGN_BUILD_TESTS=OFF -DDGN_WERROR=ON >/dev/null || exit 1
cmake --build "$dir" -j "$(nproc)" >/dev/null || exit 1

corpus=$dir/corpus
mkdir -p "$corpus" "$dir/findings"
if [ -x "$dir/fuzz/dgn_fuzz_seeds" ]; then "$dir/fuzz/dgn_fuzz_seeds" "$corpus"; fi
if [ -d ../shared/samples ]; then
    for f in ../shared/samples/*.dgn; do
        [ -f "$f" ] && cp -f "$f" "$corpus/sample-$(basename "$f")"
    done
fi
workers=$(( $(nproc) > 2 ? $(nproc) / 2 : 1 ))
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$dir/fuzz/dgn_read_fuzz" -fork="$workers" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=262144 -artifact_prefix="$dir/findings/" "$corpus" \
    >"$dir/fuzz.log" 2>&1
status=$?
grep -E '^(INFO: fuzzed|INFO: exiting|==[0-9]+==|SUMMARY)|(crash|leak|timeout|oom)-' "$dir/fuzz.log" | tail -20 || true
grep -E '^#[0-9]+' "$dir/fuzz.log" | tail -1 || true
exit "$status"
