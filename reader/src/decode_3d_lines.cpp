// 3-D line, line string and curve elements: drawn through the scale context, or appended
// to an open complex shape. Also the field readers the 3-D decoders share.
#include <algorithm>

#include "dgn_parser.h"
#include "geometry.h"
#include "layout_3d.h"

static_assert(3 * layout3d::kMaxVertices <= 2 * 1024, "vertex scratch too small");

int CDgnParser::ReadVertices3D(const DgnElementView& e, std::int32_t* out) {
    const int declared = e.Int16At(layout3d::kVertexCount);
    const std::size_t held = e.ByteCount() > layout3d::kVertices
                                 ? (e.ByteCount() - layout3d::kVertices) / layout3d::kVertexBytes
                                 : 0;
    const int n = std::min(declared, static_cast<int>(held));
    for (int i = 0; i < n; ++i) {
        const std::size_t at = layout3d::kVertices + layout3d::kVertexBytes * i;
        for (int k = 0; k < 3; ++k)
            out[3 * i + k] = e.Int32At(at + 4 * k);
    }
    return n;
}

// The quaternion's components are signed: a negative one turns the other way.
void CDgnParser::ReadRotation3D(const DgnElementView& e, std::size_t at, double out[9]) {
    const std::int32_t q[4] = {e.Int32At(at), e.Int32At(at + 4), e.Int32At(at + 8),
                               e.Int32At(at + 12)};
    QuaternionToMatrix(q, out);
}

void CDgnParser::RegisterElement3D(const DgnElementView& e, unsigned type, int n,
                                   const std::int32_t* points) {
    if (n <= 0 || !(e.Properties() & DGN_PROP_HAS_LINKAGES)) return;
    const std::uint32_t id = GetAssocIdLinkage(e);
    if (id != 0) AddAssocRecord3D(id, type, n, points); // a record that cannot be had is no failure
}

int CDgnParser::DecodeLine3D(CDgnScaleContext& sc, const DgnElementView& e) {
    std::int32_t points[6];
    for (int k = 0; k < 3; ++k) {
        points[k] = e.Int32At(layout3d::kLineStart + 4 * k);
        points[3 + k] = e.Int32At(layout3d::kLineEnd + 4 * k);
    }
    RegisterElement3D(e, DGN_TYPE_LINE, 2, points);
    if (area->inComplexShape) {
        AppendComplexPoints3D(2, points);
    } else {
        sc.EmitLine3D(sc.block, points, points + 3); // a line's drawing result is not passed on
    }
    return 0;
}

int CDgnParser::DecodeLineString3D(CDgnScaleContext& sc, const DgnElementView& e) {
    std::int32_t* points = scratch.elementPoints;
    const int n = ReadVertices3D(e, points);
    RegisterElement3D(e, DGN_TYPE_LINE_STRING, n, points);
    if (area->inComplexShape) {
        AppendComplexPoints3D(n, points); // a string without vertices still counts
        return 0;
    }
    return n > 0 ? sc.EmitPolyline3D(sc.block, points, n) : 0;
}

// Only vertices 2 to n - 3 lie on the curve; the first two and the last two steer it.
int CDgnParser::DecodeCurve3D(CDgnScaleContext& sc, const DgnElementView& e) {
    std::int32_t* points = scratch.elementPoints;
    const int n = ReadVertices3D(e, points) - 4;
    if (area->inComplexShape) {
        AppendComplexPoints3D(n, points + 6); // a curve too short to draw still counts
        return 0;
    }
    return n > 0 ? sc.EmitPolyline3D(sc.block, points + 6, n) : 0;
}
