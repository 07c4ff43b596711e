// The element dispatcher: level and class filters, the handler table by element type and
// dimension, and the complex-shape and hole-group tail.
#include "dgn_parser.h"
#include "dispatch_table.h"

namespace {

bool IsSettingsType(unsigned type) {
    return type == DGN_TYPE_GROUP_DATA || type == DGN_TYPE_DESIGN_HEADER ||
           type == DGN_TYPE_LEVEL_SYMBOLOGY || type == DGN_TYPE_APPLICATION;
}

using P = CDgnParser;

// One row per type; the types without a row have no handler (result 1).
constexpr DgnHandlerRow Row(DgnHandlerRow::Handler in2D, DgnHandlerRow::Handler in3D,
                            bool instanceComponent = false, bool hiddenByBit6In2D = false) {
    DgnHandlerRow row;
    row.in2D = in2D;
    row.in3D = in3D;
    row.instanceComponent = instanceComponent;
    row.hiddenByBit6In2D = hiddenByBit6In2D;
    return row;
}

struct DgnHandlerTable {
    DgnHandlerRow rows[DGN_TYPE_MASK + 2] = {}; // the last row: none, for any other value
};

constexpr DgnHandlerTable MakeHandlerTable() {
    DgnHandlerTable t;
    constexpr bool kComponent = true;
    t.rows[DGN_TYPE_CELL_HEADER] = Row(&P::DecodeCellHeader2D, &P::DecodeCellHeader3D);
    t.rows[DGN_TYPE_LINE] = Row(&P::DecodeLine2D, &P::DecodeLine3D, kComponent);
    t.rows[DGN_TYPE_LINE_STRING] = Row(&P::DecodeLineString2D, &P::DecodeLineString3D, kComponent);
    t.rows[DGN_TYPE_GROUP_DATA] = Row(&P::ReadGroupData, &P::ReadGroupData);
    t.rows[DGN_TYPE_SHAPE] = Row(&P::DecodeShape2D, &P::DecodeShape3D, kComponent);
    t.rows[DGN_TYPE_DESIGN_HEADER] = Row(&P::ReadDesignHeader, &P::ReadDesignHeader);
    t.rows[DGN_TYPE_LEVEL_SYMBOLOGY] = Row(&P::ReadLevelSymbology, &P::ReadLevelSymbology);
    t.rows[DGN_TYPE_CURVE] = Row(&P::DecodeCurve2D, &P::DecodeCurve3D);
    t.rows[DGN_TYPE_COMPLEX_SHAPE] = Row(&P::BeginComplexShape2D, &P::BeginComplexShape3D);
    t.rows[DGN_TYPE_ELLIPSE] = Row(&P::DecodeEllipse2D, &P::DecodeEllipse3D, kComponent);
    t.rows[DGN_TYPE_ARC] = Row(&P::DecodeArc2D, &P::DecodeArc3D, kComponent);
    // Bit 6 hides only 2-D texts.
    t.rows[DGN_TYPE_TEXT] = Row(&P::DecodeText2D, &P::DecodeText3D, kComponent, true);
    t.rows[DGN_TYPE_BSPLINE_POLE] = Row(&P::DecodeBsplinePoles2D, &P::DecodeBsplinePoles3D);
    t.rows[DGN_TYPE_CONE] = Row(nullptr, &P::DecodeCone3D); // cones exist only in 3-D models
    // Surfaces exist only in 3-D models.
    t.rows[DGN_TYPE_BSPLINE_SURFACE] = Row(nullptr, &P::DecodeBsplineSurfaceHeader);
    // A knot counts as a component of an open complex shape and draws nothing.
    t.rows[DGN_TYPE_BSPLINE_KNOT] = Row(&P::CountKnotComponent, &P::CountKnotComponent);
    t.rows[DGN_TYPE_BSPLINE_CURVE] =
        Row(&P::DecodeBsplineCurveHeader, &P::DecodeBsplineCurveHeader);
    t.rows[DGN_TYPE_DIMENSION] = Row(&P::DrawDimensionElement, &P::DrawDimensionElement);
    t.rows[DGN_TYPE_SHARED_CELL_DEF] = Row(&P::StoreSharedCellDef, &P::StoreSharedCellDef);
    t.rows[DGN_TYPE_SHARED_CELL] = Row(&P::ExpandSharedCell, &P::ExpandSharedCell, kComponent);
    // Multilines are drawn in 2-D models only.
    t.rows[DGN_TYPE_MULTILINE] = Row(&P::DrawMultiline, nullptr);
    t.rows[DGN_TYPE_TAG_VALUE] = Row(&P::DecodeTag2D, &P::DecodeTag3D);
    t.rows[DGN_TYPE_APPLICATION] = Row(&P::ReadApplicationElement, &P::ReadApplicationElement);
    // Raster elements exist only in 2-D models.
    t.rows[DGN_TYPE_RASTER_HEADER] = Row(&P::DecodeRasterHeader, nullptr);
    t.rows[DGN_TYPE_RASTER_COMPONENT] = Row(&P::DecodeRasterComponent, nullptr);
    t.rows[DGN_TYPE_RASTER_REFERENCE] = Row(&P::DecodeRasterReference, nullptr);
    return t;
}

constexpr DgnHandlerTable kHandlers = MakeHandlerTable();

inline const DgnHandlerRow& RowOf(unsigned type) {
    return kHandlers.rows[type <= DGN_TYPE_MASK ? type : DGN_TYPE_MASK + 1];
}

} // namespace

const DgnHandlerRow& DgnHandlersOf(unsigned type) {
    return RowOf(type);
}

int CDgnParser::DispatchElement(CDgnScaleContext& sc, const DgnElementBuffer& buffer, int words) {
    const DgnElementView e = buffer.View(words);
    // Components carry the complex bit: the first drawing element without it ends an open
    // complex shape or hole group, however many components or words its header still
    // claims. Settings elements are never components and leave them open.
    if ((area->inComplexShape || area->holeGroupWords > 0) && !e.IsComplex() &&
        !IsSettingsType(e.Type())) {
        const int finished = FinishOpenAreas(sc);
        if (finished == E_OUTOFMEMORY) return finished;
    }
    const unsigned level = e.Level();
    const unsigned type = e.Type();
    // A shared-cell definition draws nothing itself and takes its components with it, so
    // it is stored whatever its level and class: else they would be read as elements.
    const bool filtered = type != DGN_TYPE_SHARED_CELL_DEF;
    if (filtered && level >= 1 && level <= 63 && !sc.levelOn[level - 1]) return 1;

    const unsigned cls = e.Class();
    if (filtered && cls == DGN_CLASS_CONSTRUCTION && !design.showConstructions) return 0;
    if (filtered && cls == DGN_CLASS_PATTERN && !design.showPatterns &&
        type != DGN_TYPE_LEVEL_SYMBOLOGY)
        return 0;

    const DgnHandlerRow& row = RowOf(type); // the element's type is 0-127
    const DgnHandlerRow::Handler handler = row.For(sc.is3D != 0);
    int result = 1;
    if (row.hiddenByBit6In2D && !sc.is3D && e.HasBit6())
        result = 0; // a hidden 2-D text
    else if (handler != nullptr)
        result = (this->*handler)(sc, e);
    return DispatchTail(sc, e, result);
}

int CDgnParser::CountKnotComponent(CDgnScaleContext&, const DgnElementView&) {
    if (area->inComplexShape) area->CountComplexComponent();
    return 1;
}
