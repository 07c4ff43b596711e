// 2-D arcs and ellipses: drawn natively or stroked by the arc drawing; a hole ellipse of
// an open hole group also becomes one of its rings, and a fill linkage fills an ellipse
// solid when the view shows fills.
#include <memory>

#include "dgn_numbers.h"
#include "dgn_parser.h"
#include "layout_2d.h"

int CDgnParser::DecodeArc2D(CDgnScaleContext& sc, const DgnElementView& e) {
    const std::int32_t start = e.AngleAt(layout2d::kArcStart);
    std::int32_t sweep = e.AngleAt(layout2d::kArcSweep);
    if (sweep == 0) sweep = DGN_FULL_CIRCLE_UNITS;
    const double primary = e.DoubleAt(layout2d::kArcPrimary);
    const double secondary = e.DoubleAt(layout2d::kArcSecondary);
    const double rotation = dgn::AngleUnitsToRadians(e.AngleAt(layout2d::kArcRotation));
    const double ox = e.DoubleAt(layout2d::kArcOrigin);
    const double oy = e.DoubleAt(layout2d::kArcOrigin + 8);

    // Key points: the origin, the axes, and the angles as stored (1/360,000 degree).
    const std::int32_t keys[6] = {dgn::SnapToDesignUnits(ox),
                                  dgn::SnapToDesignUnits(oy),
                                  dgn::SnapToDesignUnits(primary),
                                  dgn::SnapToDesignUnits(secondary),
                                  start,
                                  sweep};
    RegisterElement2D(e, DGN_TYPE_ARC, 3, keys);
    return DrawArc2D(sc, ox, oy, primary, secondary, dgn::AngleUnitsToRadians(start),
                     dgn::AngleUnitsToRadians(sweep), rotation, 0, nullptr);
}

int CDgnParser::DecodeEllipse2D(CDgnScaleContext& sc, const DgnElementView& e) {
    const double rotation = dgn::AngleUnitsToRadians(e.AngleAt(layout2d::kEllipseRotation));
    const double primary = e.DoubleAt(layout2d::kEllipsePrimary);
    const double secondary = e.DoubleAt(layout2d::kEllipseSecondary);
    const double ox = e.DoubleAt(layout2d::kEllipseOrigin);
    const double oy = e.DoubleAt(layout2d::kEllipseOrigin + 8);

    std::uint32_t kind = 0;
    DgnFillInfo fill = {};
    if (e.Properties() & DGN_PROP_HAS_LINKAGES) {
        const std::int32_t keys[4] = {dgn::SnapToDesignUnits(ox), dgn::SnapToDesignUnits(oy),
                                      dgn::SnapToDesignUnits(primary),
                                      dgn::SnapToDesignUnits(secondary)};
        RegisterElement2D(e, DGN_TYPE_ELLIPSE, 2, keys);
        GetFillLinkage(e, &kind, &fill);
    }

    if ((e.Properties() & DGN_PROP_HOLE) && area->holeGroupWords > 0) {
        // A ring of the group, and drawn as an outline besides.
        std::unique_ptr<std::int32_t[]> ring;
        int n = 0;
        const HRESULT stroked =
            StrokeEllipse2D(ox, oy, primary, secondary, 0.0, DGN_FULL_SWEEP, rotation, &ring, &n);
        if (stroked == E_OUTOFMEMORY) return stroked;
        if (stroked == S_OK) {
            const int stored = StoreHoleRing(sc, ring.get(), n, false);
            if (stored < 0) return stored;
        }
    } else if (kind == DGN_FILL_SOLID && SolidFillShown()) {
        // An instance's colour lock is not asked: the ellipse is filled in its own colour.
        SetFillColor(sc, fill.colorIndex, e.Level());
        return DrawArc2D(sc, ox, oy, primary, secondary, 0.0, DGN_FULL_SWEEP, rotation,
                         DGN_FILL_SOLID, &fill);
    }
    return DrawArc2D(sc, ox, oy, primary, secondary, 0.0, DGN_FULL_SWEEP, rotation, 0, nullptr);
}
