// Complex shapes: a type-14 header, then a fixed number of components whose points are
// collected into one boundary, drawn when the last component is in. A solid fill (the
// linkage's colour, or the hole colour) is drawn only when the view shows fills; otherwise
// the boundary is drawn as an unfilled one.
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
    if (!area->complexPoints2D) {
        area->complexPoints2D.reset(new (std::nothrow) std::int32_t[2 * DGN_COMPLEX_MAX_POINTS]);
        if (!area->complexPoints2D) return E_OUTOFMEMORY;
    }
    area->inComplexShape = 1;
    std::uint32_t kind = 0;
    if (e.Properties() & DGN_PROP_HOLE) {
        area->complexFillColor = DGN_HOLE_COLOR;
        area->complexFilled = SolidFillShown();
    } else if ((e.Properties() & DGN_PROP_HAS_LINKAGES) &&
               GetFillLinkage(e, &kind, &area->complexFillInfo) == S_OK) {
        if (kind == DGN_FILL_SOLID) {
            area->complexFillColor = area->complexFillInfo.colorIndex;
            area->complexFilled = SolidFillShown();
            if (area->complexFilled && area->holeGroupWords > 0 && area->holeRingCount == 0)
                area->holeGroupFillColor = area->complexFillColor;
        } else if (kind == DGN_FILL_HATCH) {
            area->complexHatched = 1;
        }
    }
    return 0;
}

int CDgnParser::BeginComplexShape3D(CDgnScaleContext&, const DgnElementView& e) {
    ClearComplexShape(e);
    area->complexIn3D = 1;
    if (!area->complexPoints3D) {
        area->complexPoints3D.reset(new (std::nothrow) std::int32_t[3 * DGN_COMPLEX_MAX_POINTS]);
        if (!area->complexPoints3D) return E_OUTOFMEMORY;
    }
    area->inComplexShape = 1;
    std::uint32_t color = 0;
    if (e.Properties() & DGN_PROP_HOLE) {
        area->complexFillColor = DGN_HOLE_COLOR;
        area->complexFilled = SolidFillShown();
    } else if (GetFillColorLinkage(e, &color) == S_OK) {
        area->complexFillColor = color;
        area->complexFilled = SolidFillShown();
    }
    return 0;
}

// A new header drops whatever an earlier one was still collecting.
void CDgnParser::ClearComplexShape(const DgnElementView& header) {
    area->inComplexShape = 0;
    area->complexFilled = 0;
    area->complexHatched = 0;
    area->complexIn3D = 0;
    area->complexPointCount = 0;
    area->complexFillColor = 0;
    area->complexFillInfo = {};
    for (std::size_t i = 0; i < DGN_COMPLEX_HEADER_WORDS; ++i)
        area->complexHeader[i] = header.Word(i);
}

// A component is counted whatever becomes of its points, so the shape ends after the
// number of components its header gives even when some of them could not be held.
int CDgnParser::AppendComplexPoints2D(int n, const std::int32_t* points) {
    if (!area->inComplexShape) return 1;
    area->CountComplexComponent();
    if (n <= 0 || points == nullptr) return 0;
    if (area->complexIn3D || !area->complexPoints2D ||
        n >= DGN_COMPLEX_MAX_POINTS - area->complexPointCount)
        return 1;
    area->complexPointCount =
        AppendPoints(area->complexPoints2D.get(), area->complexPointCount, points, n, 2);
    return 0;
}

int CDgnParser::AppendComplexPoints3D(int n, const std::int32_t* points) {
    if (!area->inComplexShape) return 1;
    area->CountComplexComponent();
    if (n <= 0 || points == nullptr) return 0;
    if (!area->complexIn3D || !area->complexPoints3D ||
        n >= DGN_COMPLEX_MAX_POINTS - area->complexPointCount)
        return 1;
    area->complexPointCount =
        AppendPoints(area->complexPoints3D.get(), area->complexPointCount, points, n, 3);
    return 0;
}

int CDgnParser::EndComplexShape2D(CDgnScaleContext& sc) {
    ApplyElementSymbology(sc, area->ComplexLevel(), area->ComplexSymbology());
    area->inComplexShape = 0;
    std::int32_t* points = area->complexPoints2D.get();
    const int n = points ? area->complexPointCount : 0;
    if (area->complexFilled && area->holeGroupWords > 0) return StoreHoleRing(sc, points, n, false);
    if (area->complexFilled) {
        SetFillColor(sc, area->complexFillColor, 0);
        if (n == 0) return 0;
        points[2 * n] = points[0]; // close the ring; the collection always leaves room
        points[2 * n + 1] = points[1];
        return sc.EmitPolygon2D(sc.block, points, n + 1);
    }
    if (area->complexHatched && n > 0) {
        const DgnFillInfo& f = area->complexFillInfo;
        const int previous = SetLineWeight(sc, 0);
        HatchPolygon(sc, points, n, f.angle1, f.spacing1, f.angle2, f.spacing2);
        RestoreLineWeight(sc, previous);
    }
    return n > 0 ? sc.EmitPolyline2D(sc.block, points, n) : 0;
}

int CDgnParser::EndComplexShape3D(CDgnScaleContext& sc) {
    ApplyElementSymbology(sc, area->ComplexLevel(), area->ComplexSymbology());
    area->inComplexShape = 0;
    std::int32_t* points = area->complexPoints3D.get();
    const int n = points ? area->complexPointCount : 0;
    if (area->complexFilled && area->holeGroupWords > 0) {
        if (area->holeRingCount == 0) area->holeGroupFillColor = area->complexFillColor;
        return StoreHoleRing(sc, points, n, true);
    }
    if (area->complexFilled) {
        SetFillColor(sc, area->complexFillColor, area->ComplexLevel());
        if (n == 0) return 0;
        std::copy(points, points + 3, points + 3 * n); // close the ring
        return sc.EmitPolygon3D(sc.block, points, n + 1);
    }
    return n > 0 ? sc.EmitPolyline3D(sc.block, points, n) : 0;
}
