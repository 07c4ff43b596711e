#!/usr/bin/env bash
# Writes a 2-D design of N elements with GDAL's ogr2ogr, an independent writer of design
# files: two-point lines, 8-vertex line strings and 6-vertex shapes in turn, laid out on a
# grid. The input (GeoJSON features, one per line) is generated next to OUT.dgn and removed.
#
#     bash bench/make_ogr_design.sh 1000000 build-bench/ogr-1m.dgn
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 ELEMENTS OUT.dgn" >&2
    exit 2
fi
count=$1
out=$2
command -v ogr2ogr >/dev/null || { echo "$0: ogr2ogr is not installed (gdal-bin)" >&2; exit 1; }
input="${out%.dgn}.geojsons"
trap 'rm -f "$input"' EXIT
awk -v n="$count" 'BEGIN {
    for (i = 0; i < n; i++) {
        x = (i % 1000) * 10; y = int(i / 1000) * 10;
        k = i % 3;
        printf "{\"type\":\"Feature\",\"properties\":{},\"geometry\":";
        if (k == 0)
            printf "{\"type\":\"LineString\",\"coordinates\":[[%d,%d],[%d,%d]]}}\n", x, y, x + 5, y + 5;
        else if (k == 1)
            printf "{\"type\":\"LineString\",\"coordinates\":[[%d,%d],[%d,%d],[%d,%d],[%d,%d],[%d,%d],[%d,%d],[%d,%d],[%d,%d]]}}\n",
                x, y, x + 1, y + 2, x + 2, y, x + 3, y + 2, x + 4, y, x + 5, y + 2, x + 6, y, x + 7, y + 2;
        else
            printf "{\"type\":\"Polygon\",\"coordinates\":[[[%d,%d],[%d,%d],[%d,%d],[%d,%d],[%d,%d],[%d,%d]]]}}\n",
                x, y, x + 4, y, x + 5, y + 3, x + 3, y + 5, x, y + 4, x, y;
    }
}' > "$input"
rm -f "$out"
ogr2ogr -f DGN "$out" "$input"
