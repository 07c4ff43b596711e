#!/usr/bin/env bash
# Keeps, and compares, the journal of every host call a load makes (`dgnhost tree --journal`)
# for the shared samples (2-D and 3-D mode), the showcase and the sheet of dimension kinds, so
# that a change meant to leave behaviour alone can be shown to: save the journals before the
# change, compare after each step.
#
#     bash scripts/journals.sh save DIR       # writes DIR/NAME.MODE.journal
#     bash scripts/journals.sh compare DIR    # loads the same designs again; any difference
#                                             # is printed and the exit status is 1
#
# BUILD (default build) names the build folder whose dgnhost is used; it is built first.
set -euo pipefail
[ $# -eq 2 ] && { [ "$1" = save ] || [ "$1" = compare ]; } || {
    echo "usage: bash scripts/journals.sh save|compare DIR" >&2
    exit 2
}
action=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
cd "$(dirname "$0")/.."
build=${BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target dgnhost showcase dgn_dimension_kinds >/dev/null
dgnhost="$build/tools/dgnhost/dgnhost"

# The designs stay at one path, since the journal names the file a load reads.
work="$build/journals"
mkdir -p "$work"
"$build/tests/kit/dgn_dimension_kinds" "$work/dimension-kinds.dgn"
designs=("$build/showcase/showcase.dgn" "$work/dimension-kinds.dgn")
for sample in ../shared/samples/*.dgn; do
    [ -e "$sample" ] && designs+=("$sample")
done

differ=0
for design in "${designs[@]}"; do
    name=$(basename "${design%.*}")
    for mode in 2d 3d; do
        flags=()
        [ "$mode" = 3d ] && flags=(--3d)
        out="$work/$name.$mode.journal"
        # A design that fails to load still has a journal (and a status) worth keeping.
        status=0
        "$dgnhost" tree --journal -q "${flags[@]}" "$design" >"$out" 2>&1 || status=$?
        echo "exit status $status" >>"$out"
        if [ "$action" = save ]; then
            cp "$out" "$dir/"
        elif ! cmp -s "$out" "$dir/$name.$mode.journal"; then
            echo "journals.sh: $name ($mode) differs:"
            diff "$dir/$name.$mode.journal" "$out" | head -n 20 || true
            differ=1
        fi
    done
done
if [ "$action" = save ]; then
    echo "journals.sh: ${#designs[@]} designs saved in $dir"
elif [ "$differ" -eq 0 ]; then
    echo "journals.sh: ${#designs[@]} designs, every journal unchanged"
fi
exit "$differ"
