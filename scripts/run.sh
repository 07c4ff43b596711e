#!/usr/bin/env bash
# The main job: builds dgnhost and the showcase design, then loads a design as a host does
# and draws it. With no argument it draws the showcase; with FILE, that design.
#
#     bash scripts/run.sh [FILE.dgn]
#
# Prints the design's info block and writes the picture as NAME.svg in build/, beside the
# build output.
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target dgnhost showcase >/dev/null

design=${1:-build/showcase/showcase.dgn}
case "$design" in
/*) ;;
*) [ $# -gt 0 ] && design="$here/$design" ;;
esac
picture="$root/build/$(basename "${design%.*}").svg"
build/tools/dgnhost/dgnhost info "$design"
build/tools/dgnhost/dgnhost svg "$design" -o "$picture"
echo
echo "picture: $picture"
