#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them: the reader's master pass, dgnhost's
# survey, load, info and picture, the full import and the export; then a line each that
# sums them up, and a line per whole-process figure: dgnhost info and dgn_stats on a design
# written by GDAL's ogr2ogr, info and svg on showcase designs of one and two million
# elements, each with its peak memory against the design's size and, where GDAL does the
# same work (reading every feature), against a GDAL program that does it.
# DGN_BENCH_3GB=1 adds the import of a 3 GB design (about 4 GB of memory and 3 GB of disk).
# Arguments go to every benchmark program (--benchmark_filter=..., --benchmark_repetitions=3).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Benchmark-only tools: GDAL's development files for the peer reader, and /usr/bin/time.
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
need=()
for pkg in libgdal-dev gdal-bin time; do have "$pkg" || need+=("$pkg"); done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ ${#need[@]} -gt 0 ]; then
    { $SUDO apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
            "${need[@]}" >/dev/null; } ||
        echo "bench.sh: ${need[*]} could not be installed; the GDAL comparison is left out" >&2
fi

out=build-bench
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
    -DDGN_BUILD_BENCH=ON -DDGN_BUILD_TESTS=OFF >/dev/null
cmake --build "$out" -j "$(nproc)"

# The designs of the import benchmarks and the comparison, written by ogr2ogr once.
designs="$out/designs"
mkdir -p "$designs"
if command -v ogr2ogr >/dev/null; then
    for n in 100000 1000000; do
        [ -s "$designs/ogr-$n.dgn" ] || bash bench/make_ogr_design.sh "$n" "$designs/ogr-$n.dgn"
    done
fi
peer=""
if command -v gdal-config >/dev/null && command -v cc >/dev/null; then
    cc -O2 -std=c11 bench/gdal_read_all.c $(gdal-config --cflags) $(gdal-config --libs) \
        -o "$out/gdal_read_all" && peer="$out/gdal_read_all"
fi

results="$out/results"
mkdir -p "$results"
for program in read_bench dgnhost_bench import_bench; do
    DGN_BENCH_DESIGNS="$PWD/$designs" "$out/bench/$program" "$@" | tee "$results/$program.txt"
done

# One line for a benchmark's row: its rate, items, allocations and peak as they stand.
summary() { # file, row, title
    awk -v row="$2" -v title="$3" '
        $1 == row {
            line = title ":"
            for (i = 2; i <= NF; ++i) {
                split($i, kv, "=")
                v = kv[2]
                sub(/\/s$/, "", v)
                if (kv[1] == "bytes_per_second") line = line " " v "B/s,"
                if (kv[1] == "items_per_second") line = line " " v " elements/s,"
                if (kv[1] == "allocations_per_pass") line = line " " kv[2] " allocations a pass,"
                if (kv[1] == "allocations_per_element") line = line " " kv[2] " allocations/element,"
                if (kv[1] == "peak_MiB") line = line " peak " kv[2] " MiB,"
                if (kv[1] == "peak_per_MB") line = line " " kv[2] " MB a MB of design,"
                if (kv[1] == "kept_MiB") line = line " kept " kv[2] " MiB,"
                if (kv[1] == "transient_MiB") line = line " transient " kv[2] " MiB,"
                if (kv[1] == "progress_last") line = line " progress to " kv[2] "%,"
            }
            sub(/,$/, "", line)
            print line
            exit
        }' "$1"
}
echo
echo "Summary"
summary "$results/read_bench.txt" "BM_MasterPass/min_time:2.000" "master pass, mixed design"
summary "$results/import_bench.txt" "BM_Import/100000" "import, 100,000 elements"
summary "$results/import_bench.txt" "BM_Import/1000000" "import, 1,000,000 elements"
summary "$results/import_bench.txt" "BM_Export/100000" "export, 100,000 elements"
summary "$results/import_bench.txt" "BM_Export/1000000" "export, 1,000,000 elements"
summary "$results/import_bench.txt" "BM_Import3GB/iterations:1" "import, 3 GB design"
summary "$results/dgnhost_bench.txt" "BM_Survey" "dgnhost survey, 100,000 elements"
summary "$results/dgnhost_bench.txt" "BM_Load" "dgnhost load, 100,000 elements"
summary "$results/dgnhost_bench.txt" "BM_Info" "dgnhost info report, 100,000 elements"
summary "$results/dgnhost_bench.txt" "BM_Svg/threads:1/real_time" "dgnhost picture, 100,000 elements, one thread"
summary "$results/dgnhost_bench.txt" "BM_Svg/threads:0/real_time" "dgnhost picture, 100,000 elements, with workers"

# Whole process against whole process: the median of three runs of each, the peak resident
# memory against the design's size, and GDAL reading every feature of the same design.
median_run() { # command...: median wall seconds and the peak resident KiB of the last run
    local times=()
    for _ in 1 2 3; do
        /usr/bin/time -f "%e %M" -o "$results/time.txt" "$@" >/dev/null 2>&1
        times+=("$(cat "$results/time.txt")")
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}
# One line: what ran, on which design, its time and peak, and GDAL's when it reads the design.
whole() { # title, design, with-gdal (1 or 0), command...
    local title=$1 design=$2 gdal=$3
    shift 3
    if [ ! -s "$design" ] || [ ! -x /usr/bin/time ]; then
        echo "$title: left out (needs the design and /usr/bin/time)"
        return
    fi
    local ours ours_kb theirs=0 theirs_kb=0
    read -r ours ours_kb < <(median_run "$@" "$design")
    if [ "$gdal" = 1 ] && [ -n "$peer" ]; then
        read -r theirs theirs_kb < <(median_run "$peer" "$design")
    fi
    awk -v t="$title" -v a="$ours" -v b="$theirs" -v ak="$ours_kb" -v bk="$theirs_kb" \
        -v s="$(stat -c %s "$design")" 'BEGIN {
        line = sprintf("%s (%.1f MB): %.2f s, peak %.0f MiB (%.2f times the design)",
                       t, s / 1e6, a, ak / 1024, ak * 1024 / s)
        if (b > 0) line = line sprintf("; GDAL reading every feature %.2f s, peak %.0f MiB: %.1fx as fast",
                                       b, bk / 1024, (a > 0 ? b / a : 0))
        print line }'
}
showcase="$out/tools/showcase/dgn_showcase"
for n in 1000000 2000000; do
    [ -s "$designs/showcase-$n.dgn" ] || "$showcase" --elements "$n" "$designs/showcase-$n.dgn"
done
[ -n "$peer" ] || echo "GDAL's side: left out (needs GDAL's development files)"
dgnhost="$out/tools/dgnhost/dgnhost"
svg="$results/picture.svg"
whole "dgnhost info, 1,000,000 elements written by ogr2ogr" "$designs/ogr-1000000.dgn" 1 \
    "$dgnhost" info -q
whole "dgn_stats, 1,000,000 elements written by ogr2ogr" "$designs/ogr-1000000.dgn" 1 \
    "$out/tools/dgn_stats/dgn_stats"
whole "dgnhost info, showcase of 1,000,000 elements" "$designs/showcase-1000000.dgn" 1 \
    "$dgnhost" info -q
whole "dgnhost info, showcase of 2,000,000 elements" "$designs/showcase-2000000.dgn" 1 \
    "$dgnhost" info -q
whole "dgnhost svg, showcase of 1,000,000 elements" "$designs/showcase-1000000.dgn" 0 \
    "$dgnhost" svg -q -o "$svg"
whole "dgnhost svg, showcase of 2,000,000 elements" "$designs/showcase-2000000.dgn" 0 \
    "$dgnhost" svg -q -o "$svg"
rm -f "$svg"
