// Appending component points to the open complex shape.
#include <algorithm>

#include "dgn_parser.h"

namespace {

// Appends n points of `dims` coordinates behind `count` collected ones, dropping a first
// point that repeats the last collected one. 0, or 1 when the collection has no room.
int AppendPoints(std::int32_t* collected, std::int32_t& count, const std::int32_t* points, int n,
                 int dims) {
    if (n < 0 || (n > 0 && points == nullptr)) return 1;
    if (static_cast<long long>(count) + n >= DGN_COMPLEX_MAX_POINTS) return 1;
    if (collected == nullptr) return 0; // nothing to copy into
    int first = 0;
    if (count > 0 && n > 0 &&
        std::equal(points, points + dims, collected + static_cast<long long>(count - 1) * dims))
        first = 1;
    std::copy(points + first * dims, points + n * dims, collected + count * dims);
    count += n - first;
    return 0;
}

} // namespace

int CDgnParser::AppendComplexPoints2D(CDgnScaleContext&, const std::int32_t* points, int n) {
    if (AppendPoints(complexPoints2D.get(), complexPointCount, points, n, 2) != 0) return 1;
    --complexHeader[19];
    return 0;
}

int CDgnParser::AppendComplexPoints3D(CDgnScaleContext&, const std::int32_t* points, int n) {
    if (AppendPoints(complexPoints3D.get(), complexPointCount, points, n, 3) != 0) return 1;
    --complexHeader[19];
    return 0;
}
