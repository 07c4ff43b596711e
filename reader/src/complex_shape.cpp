// Complex shapes: a type-14 header, then a fixed number of components whose points are
// collected into one boundary, drawn when the last component is in.
#include <algorithm>
#include <cstring>
#include <new>

#include "dgn_parser.h"

namespace {

// The points of n points of `dim` coordinates appended behind `count` collected ones,
// dropping a first point that repeats the last collected one. Returns the new count.
int AppendPoints(std::int32_t* buffer, int count, const std::int32_t* points, int n, int dim) {
    int first = 0;
    if (count > 0 &&
        std::equal(points, points + dim, buffer + static_cast<std::ptrdiff_t>(count - 1) * dim))
        first = 1;
    std::copy(points + first * dim, points + n * dim,
              buffer + static_cast<std::ptrdiff_t>(count) * dim);
    return count + (n - first);
}

} // namespace

// A component is counted whatever becomes of its points, so the shape ends after the
// number of components its header gives even when some of them could not be held.
int CDgnParser::AppendComplexPoints2D(int n, const std::int32_t* points) {
    if (!inComplexShape) return 1;
    --complexHeader[19];
    if (n <= 0 || points == nullptr) return 0;
    if (complexIn3D || !complexPoints2D || n >= DGN_COMPLEX_MAX_POINTS - complexPointCount)
        return 1;
    complexPointCount = AppendPoints(complexPoints2D.get(), complexPointCount, points, n, 2);
    return 0;
}

int CDgnParser::AppendComplexPoints3D(int n, const std::int32_t* points) {
    if (!inComplexShape) return 1;
    --complexHeader[19];
    if (n <= 0 || points == nullptr) return 0;
    if (!complexIn3D || !complexPoints3D || n >= DGN_COMPLEX_MAX_POINTS - complexPointCount)
        return 1;
    complexPointCount = AppendPoints(complexPoints3D.get(), complexPointCount, points, n, 3);
    return 0;
}

int CDgnParser::EndComplexShape2D(CDgnScaleContext& sc) {
    ApplyElementSymbology(sc, complexHeader[0] & 0x3Fu, complexHeader[DGN_WORD_SYMBOLOGY]);
    inComplexShape = 0;
    std::int32_t* points = complexPoints2D.get();
    const int n = points ? complexPointCount : 0;
    if (complexFilled && holeGroupWords > 0) return StoreHoleRing(sc, points, n, false);
    if (complexFilled) {
        SetFillColor(sc, complexFillColor, 0);
        if (n == 0) return 0;
        points[2 * n] = points[0]; // close the ring; the collection always leaves room
        points[2 * n + 1] = points[1];
        return sc.EmitPolygon2D(sc.block, points, n + 1);
    }
    return n > 0 ? sc.EmitPolyline2D(sc.block, points, n) : 0;
}

int CDgnParser::EndComplexShape3D(CDgnScaleContext& sc) {
    ApplyElementSymbology(sc, complexHeader[0] & 0x3Fu, complexHeader[DGN_WORD_SYMBOLOGY]);
    inComplexShape = 0;
    std::int32_t* points = complexPoints3D.get();
    const int n = points ? complexPointCount : 0;
    if (complexFilled && holeGroupWords > 0) {
        if (holeRingCount == 0) holeGroupFillColor = complexFillColor;
        return StoreHoleRing(sc, points, n, true);
    }
    if (complexFilled) {
        SetFillColor(sc, complexFillColor, complexHeader[0] & 0x3Fu);
        if (n == 0) return 0;
        std::copy(points, points + 3, points + 3 * n); // close the ring
        return sc.EmitPolygon3D(sc.block, points, n + 1);
    }
    return n > 0 ? sc.EmitPolyline3D(sc.block, points, n) : 0;
}
