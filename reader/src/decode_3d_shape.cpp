// 3-D shapes: a ring of an open hole group, or a closed outline that a fill-colour
// linkage fills solid when the view shows fills. Pattern linkages play no part in 3-D.
#include "dgn_parser.h"
#include "layout_3d.h"

int CDgnParser::DecodeShape3D(CDgnScaleContext& sc, const DgnElementView& e) {
    std::int32_t* points = scratch.elementPoints;
    const int n = ReadVertices3D(e, points);
    if (n <= 0) return 0;
    // A shape is never a component of a complex shape: inside one it is drawn on its own.
    if (area->holeGroupWords > 0 && !area->inComplexShape) return AddShapeRing3D(sc, e, points, n);

    if (e.Properties() & DGN_PROP_HAS_LINKAGES) {
        RegisterElement3D(e, DGN_TYPE_SHAPE, n, points);
        std::uint32_t color = 0;
        if (SolidFillShown() && GetFillColorLinkage(e, &color) == S_OK) {
            if (!sc.IsColorLocked()) {
                // A hole of a complex shape inside a grouped-hole cell.
                if ((e.Properties() & DGN_PROP_HOLE) && area->holeGroupWords > 0) {
                    SetFillColor(sc, DGN_HOLE_COLOR, 0);
                } else {
                    SetFillColor(sc, color, e.Level());
                }
            }
            return sc.EmitPolygon3D(sc.block, points, n);
        }
    }
    return sc.EmitPolyline3D(sc.block, points, n);
}
