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
    if (!pass_->area.complexPoints2D) {
        pass_->area.complexPoints2D.reset(new (std::nothrow)
                                              std::int32_t[2 * DGN_COMPLEX_MAX_POINTS]);
        if (!pass_->area.complexPoints2D) return E_OUTOFMEMORY;
    }
    pass_->area.inComplexShape = 1;
    std::uint32_t kind = 0;
    if (e.Properties() & DGN_PROP_HOLE) {
        pass_->area.complexFillColor = DGN_HOLE_COLOR;
        pass_->area.complexFilled = SolidFillShown();
    } else if ((e.Properties() & DGN_PROP_HAS_LINKAGES) &&
               GetFillLinkage(e, &kind, &pass_->area.complexFillInfo) == S_OK) {
        if (kind == DGN_FILL_SOLID) {
            pass_->area.complexFillColor = pass_->area.complexFillInfo.colorIndex;
            pass_->area.complexFilled = SolidFillShown();
            if (pass_->area.complexFilled && pass_->area.holeGroupWords > 0 &&
                pass_->area.holeRingCount == 0)
                pass_->area.holeGroupFillColor = pass_->area.complexFillColor;
        } else if (kind == DGN_FILL_HATCH) {
            pass_->area.complexHatched = 1;
        }
    }
    return 0;
}

int CDgnParser::BeginComplexShape3D(CDgnScaleContext&, const DgnElementView& e) {
    ClearComplexShape(e);
    pass_->area.complexIn3D = 1;
    if (!pass_->area.complexPoints3D) {
        pass_->area.complexPoints3D.reset(new (std::nothrow)
                                              std::int32_t[3 * DGN_COMPLEX_MAX_POINTS]);
        if (!pass_->area.complexPoints3D) return E_OUTOFMEMORY;
    }
    pass_->area.inComplexShape = 1;
    std::uint32_t color = 0;
    if (e.Properties() & DGN_PROP_HOLE) {
        pass_->area.complexFillColor = DGN_HOLE_COLOR;
        pass_->area.complexFilled = SolidFillShown();
    } else if (GetFillColorLinkage(e, &color) == S_OK) {
        pass_->area.complexFillColor = color;
        pass_->area.complexFilled = SolidFillShown();
    }
    return 0;
}

// A new header drops whatever an earlier one was still collecting.
void CDgnParser::ClearComplexShape(const DgnElementView& header) {
    pass_->area.inComplexShape = 0;
    pass_->area.complexFilled = 0;
    pass_->area.complexHatched = 0;
    pass_->area.complexIn3D = 0;
    pass_->area.complexPointCount = 0;
    pass_->area.complexFillColor = 0;
    pass_->area.complexFillInfo = {};
    for (std::size_t i = 0; i < DGN_COMPLEX_HEADER_WORDS; ++i)
        pass_->area.complexHeader[i] = header.Word(i);
}

// A component is counted whatever becomes of its points, so the shape ends after the
// number of components its header gives even when some of them could not be held.
int CDgnParser::AppendComplexPoints2D(int n, const std::int32_t* points) {
    if (!pass_->area.inComplexShape) return 1;
    pass_->area.CountComplexComponent();
    if (n <= 0 || points == nullptr) return 0;
    if (pass_->area.complexIn3D || !pass_->area.complexPoints2D ||
        n >= DGN_COMPLEX_MAX_POINTS - pass_->area.complexPointCount)
        return 1;
    pass_->area.complexPointCount = AppendPoints(pass_->area.complexPoints2D.get(),
                                                 pass_->area.complexPointCount, points, n, 2);
    return 0;
}

int CDgnParser::AppendComplexPoints3D(int n, const std::int32_t* points) {
    if (!pass_->area.inComplexShape) return 1;
    pass_->area.CountComplexComponent();
    if (n <= 0 || points == nullptr) return 0;
    if (!pass_->area.complexIn3D || !pass_->area.complexPoints3D ||
        n >= DGN_COMPLEX_MAX_POINTS - pass_->area.complexPointCount)
        return 1;
    pass_->area.complexPointCount = AppendPoints(pass_->area.complexPoints3D.get(),
                                                 pass_->area.complexPointCount, points, n, 3);
    return 0;
}

int CDgnParser::EndComplexShape2D(CDgnScaleContext& sc) {
    ApplyElementSymbology(sc, pass_->area.ComplexLevel(), pass_->area.ComplexSymbology());
    pass_->area.inComplexShape = 0;
    std::int32_t* points = pass_->area.complexPoints2D.get();
    const int n = points ? pass_->area.complexPointCount : 0;
    if (pass_->area.complexFilled && pass_->area.holeGroupWords > 0)
        return StoreHoleRing(sc, points, n, false);
    if (pass_->area.complexFilled) {
        SetFillColor(sc, pass_->area.complexFillColor, 0);
        if (n == 0) return 0;
        points[2 * n] = points[0]; // close the ring; the collection always leaves room
        points[2 * n + 1] = points[1];
        return sc.EmitPolygon2D(sc.block, points, n + 1);
    }
    if (pass_->area.complexHatched && n > 0) {
        const DgnFillInfo& f = pass_->area.complexFillInfo;
        const int previous = SetLineWeight(sc, 0);
        HatchPolygon(sc, points, n, f.angle1, f.spacing1, f.angle2, f.spacing2);
        RestoreLineWeight(sc, previous);
    }
    return n > 0 ? sc.EmitPolyline2D(sc.block, points, n) : 0;
}

int CDgnParser::EndComplexShape3D(CDgnScaleContext& sc) {
    ApplyElementSymbology(sc, pass_->area.ComplexLevel(), pass_->area.ComplexSymbology());
    pass_->area.inComplexShape = 0;
    std::int32_t* points = pass_->area.complexPoints3D.get();
    const int n = points ? pass_->area.complexPointCount : 0;
    if (pass_->area.complexFilled && pass_->area.holeGroupWords > 0) {
        if (pass_->area.holeRingCount == 0)
            pass_->area.holeGroupFillColor = pass_->area.complexFillColor;
        return StoreHoleRing(sc, points, n, true);
    }
    if (pass_->area.complexFilled) {
        SetFillColor(sc, pass_->area.complexFillColor, pass_->area.ComplexLevel());
        if (n == 0) return 0;
        std::copy(points, points + 3, points + 3 * n); // close the ring
        return sc.EmitPolygon3D(sc.block, points, n + 1);
    }
    return n > 0 ? sc.EmitPolyline3D(sc.block, points, n) : 0;
}
