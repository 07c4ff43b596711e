// 2-D line, line string and curve elements: drawn through the scale context, or appended
// to an open complex shape.
#include <algorithm>

#include "dgn_parser.h"
#include "layout_2d.h"

static_assert(2 * layout2d::kMaxVertices <= 2 * 1024, "vertex scratch too small");

int CDgnParser::ReadVertices2D(const DgnElementView& e, std::int32_t* out) {
    const int declared = e.Int16At(layout2d::kVertexCount);
    const std::size_t held = e.ByteCount() > layout2d::kVertices
                                 ? (e.ByteCount() - layout2d::kVertices) / layout2d::kVertexBytes
                                 : 0;
    const int n = std::min(declared, static_cast<int>(held));
    for (int i = 0; i < n; ++i) {
        const std::size_t at = layout2d::kVertices + layout2d::kVertexBytes * i;
        out[2 * i] = e.Int32At(at);
        out[2 * i + 1] = e.Int32At(at + 4);
    }
    return n;
}

void CDgnParser::RegisterElement2D(const DgnElementView& e, unsigned type, int n,
                                   const std::int32_t* points) {
    if (n <= 0 || !(e.Properties() & DGN_PROP_HAS_LINKAGES)) return;
    const std::uint32_t id = GetAssocIdLinkage(e);
    if (id != 0) AddAssocRecord2D(id, type, n, points); // a record that cannot be had is no failure
}

int CDgnParser::DecodeLine2D(CDgnScaleContext& sc, const DgnElementView& e) {
    std::int32_t points[4] = {e.Int32At(layout2d::kLineStart), e.Int32At(layout2d::kLineStart + 4),
                              e.Int32At(layout2d::kLineEnd), e.Int32At(layout2d::kLineEnd + 4)};
    RegisterElement2D(e, DGN_TYPE_LINE, 2, points);
    if (area->inComplexShape) {
        AppendComplexPoints2D(2, points);
    } else {
        sc.EmitLine2D(sc.block, points, points + 2); // a line's drawing result is not passed on
    }
    return 0;
}

int CDgnParser::DecodeLineString2D(CDgnScaleContext& sc, const DgnElementView& e) {
    std::int32_t* points = scratch.elementPoints;
    const int n = ReadVertices2D(e, points);
    RegisterElement2D(e, DGN_TYPE_LINE_STRING, n, points);
    if (area->inComplexShape) {
        AppendComplexPoints2D(n, points); // a string without vertices still counts
        return 0;
    }
    return n > 0 ? sc.EmitPolyline2D(sc.block, points, n) : 0;
}

// Only vertices 2 to n - 3 lie on the curve; the first two and the last two steer it.
int CDgnParser::DecodeCurve2D(CDgnScaleContext& sc, const DgnElementView& e) {
    std::int32_t* points = scratch.elementPoints;
    const int n = ReadVertices2D(e, points) - 4;
    if (area->inComplexShape) {
        AppendComplexPoints2D(n, points + 4); // a curve too short to draw still counts
        return 0;
    }
    return n > 0 ? sc.EmitPolyline2D(sc.block, points + 4, n) : 0;
}
