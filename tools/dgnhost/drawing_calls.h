// The drawing calls a host block keeps, read back as typed calls: one decoder for the
// picture and the counts of `info`.
#pragma once

#include <cstddef>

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

// Decodes a call of a 2-D or 3-D vector block.
DrawCall DecodeCall(const vnhost::DrawingCall& call);

} // namespace dgnhost
