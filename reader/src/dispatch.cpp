// The element dispatcher: level and class filters, one handler per element type, and the
// complex-shape and hole-group tail.
#include "dgn_parser.h"

namespace {

bool IsSettingsType(unsigned type) {
    return type == DGN_TYPE_GROUP_DATA || type == DGN_TYPE_DESIGN_HEADER ||
           type == DGN_TYPE_LEVEL_SYMBOLOGY || type == DGN_TYPE_APPLICATION;
}

} // namespace

int CDgnParser::DispatchElement(CDgnScaleContext& sc, const DgnElementBuffer& buffer, int words) {
    const DgnElementView e = buffer.View(words);
    // Components carry the complex bit: the first drawing element without it ends an open
    // complex shape or hole group, however many components or words its header still
    // claims. Settings elements are never components and leave them open.
    if ((area.inComplexShape || area.holeGroupWords > 0) && !e.IsComplex() &&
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
    if (filtered && cls == DGN_CLASS_CONSTRUCTION && !showConstructions) return 0;
    if (filtered && cls == DGN_CLASS_PATTERN && !showPatterns && type != DGN_TYPE_LEVEL_SYMBOLOGY)
        return 0;

    int result = 1;
    switch (type) {
    case DGN_TYPE_GROUP_DATA:
        result = ReadGroupData(sc, e);
        break;
    case DGN_TYPE_DESIGN_HEADER:
        result = ReadDesignHeader(sc, e);
        break;
    case DGN_TYPE_LEVEL_SYMBOLOGY:
        result = ReadLevelSymbology(sc, e);
        break;
    case DGN_TYPE_APPLICATION:
        result = ReadApplicationElement(sc, e);
        break;
    case DGN_TYPE_BSPLINE_KNOT:
        // A knot counts as a component of an open complex shape and draws nothing.
        if (area.inComplexShape) area.CountComplexComponent();
        break;
    case DGN_TYPE_CELL_HEADER:
        result = sc.is3D ? DecodeCellHeader3D(sc, e) : DecodeCellHeader2D(sc, e);
        break;
    case DGN_TYPE_LINE:
        result = sc.is3D ? DecodeLine3D(sc, e) : DecodeLine2D(sc, e);
        break;
    case DGN_TYPE_LINE_STRING:
        result = sc.is3D ? DecodeLineString3D(sc, e) : DecodeLineString2D(sc, e);
        break;
    case DGN_TYPE_SHAPE:
        result = sc.is3D ? DecodeShape3D(sc, e) : DecodeShape2D(sc, e);
        break;
    case DGN_TYPE_COMPLEX_SHAPE:
        result = sc.is3D ? BeginComplexShape3D(sc, e) : BeginComplexShape2D(sc, e);
        break;
    case DGN_TYPE_CURVE:
        result = sc.is3D ? DecodeCurve3D(sc, e) : DecodeCurve2D(sc, e);
        break;
    case DGN_TYPE_ELLIPSE:
        result = sc.is3D ? DecodeEllipse3D(sc, e) : DecodeEllipse2D(sc, e);
        break;
    case DGN_TYPE_ARC:
        result = sc.is3D ? DecodeArc3D(sc, e) : DecodeArc2D(sc, e);
        break;
    case DGN_TYPE_TEXT:
        if (sc.is3D) {
            result = DecodeText3D(sc, e); // bit 6 hides only 2-D texts
        } else if (e.HasBit6()) {
            result = 0; // a hidden 2-D text
        } else {
            result = DecodeText2D(sc, e);
        }
        break;
    case DGN_TYPE_CONE:
        result = sc.is3D ? DecodeCone3D(sc, e) : 1; // cones exist only in 3-D models
        break;
    case DGN_TYPE_DIMENSION:
        result = DrawDimensionElement(sc, e);
        break;
    // Raster elements exist only in 2-D models.
    case DGN_TYPE_RASTER_HEADER:
        result = sc.is3D ? 1 : DecodeRasterHeader(sc, e);
        break;
    case DGN_TYPE_RASTER_COMPONENT:
        result = sc.is3D ? 1 : DecodeRasterComponent(sc, e);
        break;
    case DGN_TYPE_RASTER_REFERENCE:
        result = sc.is3D ? 1 : DecodeRasterReference(sc, e);
        break;
    case DGN_TYPE_BSPLINE_POLE:
        result = sc.is3D ? DecodeBsplinePoles3D(sc, e) : DecodeBsplinePoles2D(sc, e);
        break;
    case DGN_TYPE_BSPLINE_SURFACE:
        result = sc.is3D ? DecodeBsplineSurfaceHeader(sc, e) : 1; // surfaces exist only in 3-D
        break;
    case DGN_TYPE_BSPLINE_CURVE:
        result = DecodeBsplineCurveHeader(sc, e);
        break;
    case DGN_TYPE_MULTILINE:
        result = sc.is3D ? 1 : DrawMultiline(sc, e); // multilines are drawn in 2-D models only
        break;
    case DGN_TYPE_TAG_VALUE:
        result = sc.is3D ? DecodeTag3D(sc, e) : DecodeTag2D(sc, e);
        break;
    case DGN_TYPE_SHARED_CELL_DEF:
        result = StoreSharedCellDef(sc, e);
        break;
    case DGN_TYPE_SHARED_CELL:
        result = ExpandSharedCell(sc, e);
        break;
    default:
        result = DecodeElementPending(sc, e);
        break;
    }
    return DispatchTail(sc, e, result);
}

// Element types whose decoders are not part of the reader yet are passed over here, by
// the size their header declares.
int CDgnParser::DecodeElementPending(CDgnScaleContext&, const DgnElementView&) {
    return 1;
}
