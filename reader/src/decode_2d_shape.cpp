// 2-D shapes: a ring of an open hole group, or a closed outline that a fill linkage may
// fill solid or hatch, either only when the view shows fills.
#include "dgn_parser.h"
#include "layout_2d.h"

int CDgnParser::DecodeShape2D(CDgnScaleContext& sc, const DgnElementView& e) {
    std::int32_t* points = scratch.elementPoints;
    const int n = ReadVertices2D(e, points);
    if (n <= 0) return 0;
    // A shape is never a component of a complex shape: inside one it is drawn on its own.
    if (area->holeGroupWords > 0 && !area->inComplexShape) return AddShapeRing2D(sc, e, points, n);

    if (e.Properties() & DGN_PROP_HAS_LINKAGES) {
        RegisterElement2D(e, DGN_TYPE_SHAPE, n, points);
        std::uint32_t kind = 0;
        DgnFillInfo fill = {};
        if (GetFillLinkage(e, &kind, &fill) == S_OK) {
            if (kind == DGN_FILL_SOLID && SolidFillShown()) {
                if (!sc.IsColorLocked()) {
                    // A hole of a complex shape inside a grouped-hole cell.
                    if ((e.Properties() & DGN_PROP_HOLE) && area->holeGroupWords > 0) {
                        SetFillColor(sc, DGN_HOLE_COLOR, 0);
                    } else {
                        SetFillColor(sc, fill.colorIndex, e.Level());
                    }
                }
                return sc.EmitPolygon2D(sc.block, points, n);
            }
            // A shape's hatch, too, follows the view's fill flag.
            if (kind == DGN_FILL_HATCH && design.viewFill) {
                const int previous = SetLineWeight(sc, 0);
                HatchPolygon(sc, points, n, fill.angle1, fill.spacing1, fill.angle2, fill.spacing2);
                RestoreLineWeight(sc, previous);
            }
        }
    }
    return sc.EmitPolyline2D(sc.block, points, n);
}
