// The drawing calls a host block keeps, read back as typed calls: one decoder for the
// picture, the counts of `info` and the replay into the export's sinks.
#pragma once

#include <cstddef>
#include <string>

#include "host/engine.h"

namespace dgnhost {

enum class Op : unsigned char {
    kOther, // pen-table, raster storage and anything malformed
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

// Views into the primitive's numbers; valid while the primitive is.
struct DrawCall {
    Op op = Op::kOther;
    const double* args = nullptr; // the fixed arguments: colour, level, centre and radii ...
    std::size_t argCount = 0;
    const double* points = nullptr; // x, y (2-D) or x, y, z (3-D)
    std::size_t pointCount = 0;
    int dim = 2;
    const double* ringCounts = nullptr; // poly-polygons: points per ring
    std::size_t ringCount = 0;
    bool filled = false;
};

// Decodes a call of a 2-D or 3-D vector block. Calls whose counts do not match what they
// hold come back as kOther.
DrawCall DecodeCall(const vnhost::Primitive& p, bool block3D);

// The text of an AppendTextElement call.
std::u16string TextOf(const vnhost::Primitive& p);

} // namespace dgnhost
