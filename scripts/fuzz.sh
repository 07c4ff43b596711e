#!/usr/bin/env bash
# Builds the fuzz targets with clang++ (libFuzzer, ASan, UBSan) and runs every one of them
# for its share of the given number of seconds (default 60), each on its own corpus: the
# designs the builder writes and ../shared/samples when present (the font target: the font
# resources the test kit writes; the export target: the builder's programs of host calls).
# Any finding fails the run; its reproducer stays in build-fuzz/findings/TARGET/, and
# `build-fuzz/fuzz/TARGET FILE` replays it.
# DGN_FUZZ_WORKERS sets the workers per target (default: 4, at most half the cores).
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh || exit 1
seconds=${1:-60}
dir=build-fuzz
CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDGN_BUILD_FUZZ=ON -DDGN_SANITIZE=ON -DDGN_BUILD_TESTS=OFF -DDGN_WERROR=ON >/dev/null || exit 1
cmake --build "$dir" -j "$(nproc)" >/dev/null || exit 1

half=$(( $(nproc) > 2 ? $(nproc) / 2 : 1 ))
workers=${DGN_FUZZ_WORKERS:-$(( half < 4 ? half : 4 ))}

# Seeds: the builder's designs, fonts and programs, and the samples.
seeds=$dir/seeds
rm -rf "$seeds"
mkdir -p "$seeds/designs" "$seeds/fonts" "$seeds/programs"
"$dir/fuzz/dgn_fuzz_seeds" "$seeds/designs" "$seeds/fonts" "$seeds/programs" || exit 1
if [ -d ../shared/samples ]; then
    for f in ../shared/samples/*.dgn; do
        [ -f "$f" ] && cp -f "$f" "$seeds/designs/sample-$(basename "$f")"
    done
fi

targets=()
for t in "$dir"/fuzz/*_fuzz; do
    [ -x "$t" ] && targets+=("$(basename "$t")")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets built"; exit 1; }
share=$(( seconds / ${#targets[@]} ))
# Memory limits that catch amplification: an input of at most max_len bytes that grows a
# worker past 2 GiB, or asks for one block above 512 MiB, is a finding. The largest block a
# sound run takes is a raster image of 256 MiB (the host's, the load's raster budget and
# the export's raster sink all stop there); a load's rasters stay within that budget.
rss_mb=2048
malloc_mb=512
# The budgets bound every input's work (the fuzz build's drawing budget is small: the
# slowest seed takes about a second here under the sanitizers), so the timeout is there to
# catch a hang, never a slow machine.
timeout_s=120
[ "$share" -ge 5 ] || share=5

status=0
for target in "${targets[@]}"; do
    corpus=$dir/corpus/$target
    findings=$dir/findings/$target
    log=$dir/$target.log
    rm -rf "$findings"
    mkdir -p "$corpus" "$findings"
    case $target in
    dgn_export_fuzz) from=programs max_len=16384 ;;
    dgn_font_fuzz) from=fonts max_len=262144 ;;
    dgn_import*) from=designs max_len=262144 ;; # large enough for fan-out
    *) from=designs max_len=262144 ;;
    esac
    cp -f "$seeds/$from"/* "$corpus/"
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 \
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$dir/fuzz/$target" -fork="$workers" -max_total_time="$share" -timeout="$timeout_s" \
        -rss_limit_mb="$rss_mb" -malloc_limit_mb="$malloc_mb" -max_len="$max_len" \
        -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1
    result=$?
    # The last statistics line: executions of all workers and the time they took.
    stats=$(grep -E '^#[0-9]+' "$log" | tail -1)
    runs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$stats")
    took=$(sed -nE 's/.* time: ([0-9]+)s.*/\1/p' <<<"$stats")
    [ "${took:-0}" -gt 0 ] || took=1
    per_worker=$(( ${runs:-0} / took / workers ))
    echo "$target: ${runs:-0} executions in ${took:-?}s on $workers workers" \
        "(about $per_worker per second per worker), exit $result"
    if [ "$result" -ne 0 ] || ls "$findings"/* >/dev/null 2>&1; then
        status=1
        grep -E '^(==[0-9]+==|SUMMARY)|(crash|leak|timeout|oom)-|export fuzz:|left objects' \
            "$log" | tail -20
        ls "$findings"
    fi
done
exit "$status"
