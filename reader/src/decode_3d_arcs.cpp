// 3-D arcs and ellipses: rotated by their quaternion and stroked in 12-degree steps; an
// ellipse's fill linkage fills it solid when the view shows fills (a hatch linkage leaves
// an outline).
#include "dgn_numbers.h"
#include "dgn_parser.h"
#include "layout_3d.h"

namespace {

void ReadOrigin(const DgnElementView& e, std::size_t at, double out[3]) {
    for (int k = 0; k < 3; ++k)
        out[k] = e.DoubleAt(at + 8 * k);
}

} // namespace

int CDgnParser::DecodeArc3D(CDgnScaleContext& sc, const DgnElementView& e) {
    double matrix[9];
    ReadRotation3D(e, layout3d::kArcQuaternion, matrix);
    const double primary = e.DoubleAt(layout3d::kArcPrimary);
    const double secondary = e.DoubleAt(layout3d::kArcSecondary);
    double origin[3];
    ReadOrigin(e, layout3d::kArcOrigin, origin);
    const std::int32_t start = e.AngleAt(layout3d::kArcStart);
    std::int32_t sweep = e.AngleAt(layout3d::kArcSweep);
    if (sweep == 0) sweep = DGN_FULL_CIRCLE_UNITS;

    // Key points: the origin, the axes, and the angles as stored (1/360,000 degree).
    const std::int32_t keys[9] = {dgn::SnapToDesignUnits(origin[0]),
                                  dgn::SnapToDesignUnits(origin[1]),
                                  dgn::SnapToDesignUnits(origin[2]),
                                  dgn::SnapToDesignUnits(primary),
                                  dgn::SnapToDesignUnits(secondary),
                                  0,
                                  start,
                                  sweep,
                                  0};
    RegisterElement3D(e, DGN_TYPE_ARC, 3, keys);
    return StrokeArc3D(sc, origin, primary, secondary, dgn::AngleUnitsToRadians(start),
                       dgn::AngleUnitsToRadians(sweep), matrix, 0, nullptr);
}

int CDgnParser::DecodeEllipse3D(CDgnScaleContext& sc, const DgnElementView& e) {
    double matrix[9];
    ReadRotation3D(e, layout3d::kEllipseQuaternion, matrix);
    const double primary = e.DoubleAt(layout3d::kEllipsePrimary);
    const double secondary = e.DoubleAt(layout3d::kEllipseSecondary);
    double origin[3];
    ReadOrigin(e, layout3d::kEllipseOrigin, origin);

    std::uint32_t kind = 0;
    DgnFillInfo fill = {};
    if (e.Properties() & DGN_PROP_HAS_LINKAGES) {
        const std::int32_t keys[6] = {
            dgn::SnapToDesignUnits(origin[0]), dgn::SnapToDesignUnits(origin[1]),
            dgn::SnapToDesignUnits(origin[2]), dgn::SnapToDesignUnits(primary),
            dgn::SnapToDesignUnits(secondary), 0};
        RegisterElement3D(e, DGN_TYPE_ELLIPSE, 2, keys);
        if (GetFillLinkage(e, &kind, &fill) != S_OK) kind = 0;
    }
    // Without the view's fills a solid linkage is drawn as no linkage is.
    if (kind == DGN_FILL_SOLID && !SolidFillShown()) kind = 0;
    if (kind == DGN_FILL_SOLID) {
        // A hole inside a grouped-hole cell is filled in the hole colour, any other one in
        // its own colour (an instance's colour lock is not asked).
        if ((e.Properties() & DGN_PROP_HOLE) && area->holeGroupWords > 0) {
            SetFillColor(sc, DGN_HOLE_COLOR, 0);
        } else {
            SetFillColor(sc, fill.colorIndex, e.Level());
        }
    }
    // A hatch linkage strokes an outline: only a solid fill fills.
    return StrokeArc3D(sc, origin, primary, secondary, 0.0, DGN_FULL_SWEEP, matrix,
                       static_cast<int>(kind), kind != 0 ? &fill : nullptr);
}
