#!/usr/bin/env bash
# Builds the fuzz targets with clang++ (libFuzzer, ASan, UBSan), seeds their corpora from
# designs and font resources the test kit writes (and ../shared/samples when present), and
# runs them one after the other within the given number of seconds (default 60): two thirds
# for the read target, a third for the font target. Any finding fails the run.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh || exit 1
seconds=${1:-60}
dir=build-fuzz
CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDGN_BUILD_FUZZ=ON -DDGN_SANITIZE=ON -DDGN_BUILD_TESTS=OFF -DDGN_WERROR=ON >/dev/null || exit 1
cmake --build "$dir" -j "$(nproc)" >/dev/null || exit 1

corpus=$dir/corpus
fonts=$dir/corpus-font
mkdir -p "$corpus" "$fonts" "$dir/findings"
if [ -x "$dir/fuzz/dgn_fuzz_seeds" ]; then "$dir/fuzz/dgn_fuzz_seeds" "$corpus" "$fonts"; fi
if [ -d ../shared/samples ]; then
    for f in ../shared/samples/*.dgn; do
        [ -f "$f" ] && cp -f "$f" "$corpus/sample-$(basename "$f")"
    done
fi
workers=$(( $(nproc) > 2 ? $(nproc) / 2 : 1 ))
font_seconds=$(( seconds / 3 > 0 ? seconds / 3 : 1 ))
read_seconds=$(( seconds - font_seconds > 0 ? seconds - font_seconds : 1 ))

# run TARGET SECONDS CORPUS: the target's findings go to $dir/findings, its log beside it.
run() {
    local target=$1 time=$2 seeds=$3
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$dir/fuzz/$target" -fork="$workers" -max_total_time="$time" -timeout=10 \
        -rss_limit_mb=2048 -max_len=262144 -artifact_prefix="$dir/findings/$target-" "$seeds" \
        >"$dir/$target.log" 2>&1
    local status=$?
    echo "$target:"
    grep -E '^(INFO: fuzzed|INFO: exiting|==[0-9]+==|SUMMARY)|(crash|leak|timeout|oom)-' \
        "$dir/$target.log" | tail -20 || true
    grep -E '^#[0-9]+' "$dir/$target.log" | tail -1 || true
    return "$status"
}

run dgn_read_fuzz "$read_seconds" "$corpus"
read_status=$?
run dgn_font_fuzz "$font_seconds" "$fonts"
font_status=$?
[ "$read_status" -eq 0 ] && [ "$font_status" -eq 0 ]
