// The entry of the dimension renderer: the display flag, the dimension's rotation matrix M,
// the fill colour, and the drawer of the element's kind.
#include "dgn_parser.h"
#include "dimension_element.h"
#include "dimension_geometry.h"

int CDgnParser::DrawDimensionElement(CDgnScaleContext& sc, const DgnElementView& e) {
    if (!showDimensions) return 0;
    const DgnDimensionView d(e);
    double m[9];
    dimgeom::DimensionMatrix(d, sc.is3D != 0, m);
    SetFillColor(sc, d.Color(), d.Level()); // filled arrowheads use it
    switch (d.Kind()) {
    case dimlayout::kKindLinearSize1:
    case dimlayout::kKindLinearSize2:
        return DrawLinearDimension(e, sc, m);
    case dimlayout::kKindLocationSingle:
    case dimlayout::kKindLocationStacked:
    case dimlayout::kKindAngleSize:
    case dimlayout::kKindAngleLines:
    case dimlayout::kKindRadius:
    case dimlayout::kKindDiameter:
    case dimlayout::kKindCustomLinear:
    case dimlayout::kKindOrdinate:
    case dimlayout::kKindRadiusExtended:
    case dimlayout::kKindDiameterExtended:
    case dimlayout::kKindCenterMark:
    case dimlayout::kKindNote:
        return DrawDimensionPending(e, sc, m);
    default:
        return 0; // a kind without a drawer draws nothing
    }
}

// The location, angular, radial, custom linear, single-point, note and centre-mark kinds,
// and linear elements drawn as stacked location dimensions, have no drawer yet: they are
// passed over here, where their drawers will go.
int CDgnParser::DrawDimensionPending(const DgnElementView&, CDgnScaleContext&, double*) {
    return 0;
}
