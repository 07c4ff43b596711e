// The drawing calls a host block keeps, read back as typed calls: one decoder for the
// picture and the counts of `info`.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "host/engine.h"

namespace dgnhost {

enum class Op : unsigned char {
    kOther,
    kDrawColor,
    kDrawColorDefault,
    kFillColor,
    kFillColorDefault,
    kLayer,
    kPen,        // the design weight
    kLineStyle,  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    kLineWeight, // the width the weight stands for
    kLineStipple,
    // The drawing calls proper, from here on.
    kLine,
    kPolygon, // open (a polyline) or filled
    kPolyPolygon,
    kEllipse,
    kArc,
    kText,
};

// A call with its fixed arguments as numbers, and views into the block's points; valid
// while the host's call is.
struct DrawCall {
    Op op = Op::kOther;
    // The fixed arguments: colour, level, pen, style, stipple factor and pattern; an
    // ellipse's centre, radii and rotation; an arc's centre, radii, start, span and rotation.
    double args[7] = {};
    std::size_t argCount = 0;
    const LONG* points = nullptr;     // x, y (2-D)
    const double* points3D = nullptr; // x, y, z (3-D)
    std::size_t pointCount = 0;
    const LONG* ringCounts = nullptr; // poly-polygons: points per ring
    std::size_t ringCount = 0;
    bool filled = false;

    // Point i, with z = 0 in 2-D.
    double X(std::size_t i) const { return points ? points[2 * i] : points3D[3 * i]; }
    double Y(std::size_t i) const { return points ? points[2 * i + 1] : points3D[3 * i + 1]; }
    double Z(std::size_t i) const { return points ? 0.0 : points3D[3 * i + 2]; }
};

namespace decoding {

inline DrawCall Fixed(Op op, const vnhost::DrawingCall& call) {
    DrawCall c;
    c.op = op;
    c.argCount = std::min(call.valueCount, std::size(c.args));
    for (std::size_t i = 0; i < c.argCount; ++i)
        c.args[i] = call.values[i];
    return c;
}

// An ellipse or an arc: centre and radii, then its angles.
inline DrawCall Curve(Op op, const vnhost::DrawingCall& call, std::size_t angles) {
    DrawCall c = Fixed(op, call);
    for (std::size_t i = 0; i < angles; ++i)
        c.args[4 + i] = call.angles[i];
    c.argCount = 4 + angles;
    return c;
}

inline DrawCall Points(Op op, const vnhost::DrawingCall& call, bool filled) {
    DrawCall c;
    c.op = op;
    c.points = call.points;
    c.points3D = call.points3D;
    c.pointCount = call.pointCount;
    c.ringCounts = call.ringCounts;
    c.ringCount = call.ringCount;
    c.filled = filled;
    return c;
}

} // namespace decoding

// Decodes a call of a 2-D or 3-D vector block. Inline, so that the call is decoded where
// it is used rather than copied out through memory and read back.
inline DrawCall DecodeCall(const vnhost::DrawingCall& call) {
    using namespace decoding;
    using M = vnhost::DrawMethod;
    switch (call.method) {
    case M::kDrawColor1:
    case M::kDrawColor:
        return Fixed(Op::kDrawColor, call);
    case M::kDrawColor3:
        return Fixed(Op::kDrawColorDefault, call);
    case M::kFillColor1:
        return Fixed(Op::kFillColor, call);
    case M::kFillColor3:
        return Fixed(Op::kFillColorDefault, call);
    case M::kLayer:
        return Fixed(Op::kLayer, call);
    case M::kPen:
        return Fixed(Op::kPen, call);
    case M::kLineStyle:
        return Fixed(Op::kLineStyle, call);
    case M::kLineWeight:
        return Fixed(Op::kLineWeight, call);
    case M::kLineStipple:
        return Fixed(Op::kLineStipple, call);
    case M::kLine:
    case M::kLine3D:
        return Points(Op::kLine, call, false);
    case M::kPolygon:
        return Points(Op::kPolygon, call, call.filled != VARIANT_FALSE);
    case M::kPolygon3D: // mode 9 open, 10 filled
        return Points(Op::kPolygon, call, call.values[0] == 10);
    case M::kPolyPolygon:
        return Points(Op::kPolyPolygon, call, call.filled != VARIANT_FALSE);
    case M::kEllipse: {
        DrawCall c = Curve(Op::kEllipse, call, 1);
        c.filled = call.filled != VARIANT_FALSE;
        return c;
    }
    case M::kArc3:
        return Curve(Op::kArc, call, 3);
    case M::kTextElement:
        return Fixed(Op::kText, call);
    }
    return {};
}

} // namespace dgnhost
