// The entry of the dimension renderer: the display flag, the dimension's rotation matrix M,
// the fill colour, and the drawer of the element's kind.
#include "dgn_parser.h"
#include "dimension_element.h"
#include "dimension_geometry.h"

int CDgnParser::DrawDimensionElement(CDgnScaleContext& sc, const DgnElementView& e) {
    if (!design.showDimensions) return 0;
    const DgnDimensionView d(e);
    double m[9];
    dimgeom::DimensionMatrix(d, sc.is3D != 0, m);
    SetFillColor(sc, d.Color(), d.Level()); // filled arrowheads use it
    switch (d.Kind()) {
    case dimlayout::kKindLinearSize1:
    case dimlayout::kKindLinearSize2:
        return DrawLinearDimension(e, sc, m);
    case dimlayout::kKindLocationSingle:
        return DrawLocationDimension(e, sc, m);
    case dimlayout::kKindLocationStacked:
        return DrawStackedLocationDimension(e, sc, m);
    case dimlayout::kKindAngleSize:
        return DrawAngleSizeDimension(e, sc, m);
    case dimlayout::kKindAngleLines:
        return DrawAngleLinesDimension(e, sc, m);
    case dimlayout::kKindRadius:
        return DrawRadiusDimension(e, sc, m);
    case dimlayout::kKindDiameter:
        return DrawDiameterDimension(e, sc, m);
    case dimlayout::kKindCustomLinear:
        return DrawCustomLinearDimension(e, sc, m);
    case dimlayout::kKindOrdinate:
        return DrawOrdinateDimension(e, sc, m);
    case dimlayout::kKindRadiusExtended:
        return DrawRadiusExtendedDimension(e, sc, m);
    case dimlayout::kKindDiameterExtended:
        return DrawDiameterExtendedDimension(e, sc, m);
    case dimlayout::kKindCenterMark:
        return DrawCenterMark(e, sc, m);
    case dimlayout::kKindNote:
        return DrawNoteDimension(e, sc, m);
    default:
        return 0; // a kind without a drawer draws nothing
    }
}
