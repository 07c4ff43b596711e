// Complex shapes: a type-14 header, then a fixed number of components whose points are
// collected into one boundary, drawn when the last component is in.
#include <algorithm>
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

// The collection buffers are allocated by the first header that needs one and kept.
int CDgnParser::BeginComplexShape2D(CDgnScaleContext&, const DgnElementView& e) {
    ClearComplexShape(e);
    if (!complexPoints2D) {
        complexPoints2D.reset(new (std::nothrow) std::int32_t[2 * DGN_COMPLEX_MAX_POINTS]);
        if (!complexPoints2D) return E_OUTOFMEMORY;
    }
    inComplexShape = 1;
    std::uint32_t kind = 0;
    if (e.Properties() & DGN_PROP_HOLE) {
        complexFillColor = DGN_HOLE_COLOR;
        complexFilled = 1;
    } else if ((e.Properties() & DGN_PROP_HAS_LINKAGES) &&
               GetFillLinkage(e, &kind, &complexFillInfo) == S_OK) {
        if (kind == DGN_FILL_SOLID) {
            complexFillColor = complexFillInfo.colorIndex;
            complexFilled = 1;
            if (holeGroupWords > 0 && holeRingCount == 0) holeGroupFillColor = complexFillColor;
        } else if (kind == DGN_FILL_HATCH) {
            complexHatched = 1;
        }
    }
    return 0;
}

int CDgnParser::BeginComplexShape3D(CDgnScaleContext&, const DgnElementView& e) {
    ClearComplexShape(e);
    complexIn3D = 1;
    if (!complexPoints3D) {
        complexPoints3D.reset(new (std::nothrow) std::int32_t[3 * DGN_COMPLEX_MAX_POINTS]);
        if (!complexPoints3D) return E_OUTOFMEMORY;
    }
    inComplexShape = 1;
    std::uint32_t color = 0;
    if (e.Properties() & DGN_PROP_HOLE) {
        complexFillColor = DGN_HOLE_COLOR;
        complexFilled = 1;
    } else if (GetFillColorLinkage(e, &color) == S_OK) {
        complexFillColor = color;
        complexFilled = 1;
    }
    return 0;
}

// A new header drops whatever an earlier one was still collecting.
void CDgnParser::ClearComplexShape(const DgnElementView& header) {
    inComplexShape = 0;
    complexFilled = 0;
    complexHatched = 0;
    complexIn3D = 0;
    complexPointCount = 0;
    complexFillColor = 0;
    complexFillInfo = {};
    for (std::size_t i = 0; i < 24; ++i)
        complexHeader[i] = header.Word(i);
}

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
    if (complexHatched && n > 0) {
        const DgnFillInfo& f = complexFillInfo;
        const int previous = SetLineWeight(sc, 0);
        HatchPolygon(sc, points, n, f.angle1, f.spacing1, f.angle2, f.spacing2);
        RestoreLineWeight(sc, previous);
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
