// Byte offsets of the fields of the 3-D graphic elements, from the start of the element.
// int32 fields are high word first, angles sign-magnitude in 1/360,000 degree, and the
// D-floats four-word VAX values. Rotations are quaternions of four int32 (w, x, y, z).
#pragma once

#include <cstddef>

#include "dgn/dgn_element.h"

namespace layout3d {

// Line (type 3): start and end point, x, y, z each.
constexpr std::size_t kLineStart = 36;
constexpr std::size_t kLineEnd = 48;

// Line string, shape, curve (types 4, 6, 11): signed 16-bit vertex count, then x, y, z.
constexpr std::size_t kVertexCount = 36;
constexpr std::size_t kVertices = 38;
constexpr std::size_t kVertexBytes = 12;

// Arc (type 16).
constexpr std::size_t kArcStart = 36;
constexpr std::size_t kArcSweep = 40;
constexpr std::size_t kArcPrimary = 44;
constexpr std::size_t kArcSecondary = 52;
constexpr std::size_t kArcQuaternion = 60;
constexpr std::size_t kArcOrigin = 76; // x, then y at 84 and z at 92

// Ellipse (type 15).
constexpr std::size_t kEllipsePrimary = 36;
constexpr std::size_t kEllipseSecondary = 44;
constexpr std::size_t kEllipseQuaternion = 52;
constexpr std::size_t kEllipseOrigin = 68; // x, then y at 76 and z at 84

// Cone (type 23): two circles, each a centre of three D-floats and a radius.
constexpr std::size_t kConeQuaternion = 38;
constexpr std::size_t kConeCentre1 = 54;
constexpr std::size_t kConeRadius1 = 78;
constexpr std::size_t kConeCentre2 = 86;
constexpr std::size_t kConeRadius2 = 110;

// Text (type 17).
constexpr std::size_t kTextFont = 36;
constexpr std::size_t kTextLength = 38;
constexpr std::size_t kTextHeight = 42;
constexpr std::size_t kTextQuaternion = 46;
constexpr std::size_t kTextOrigin = 62; // x, then y at 66 and z at 70
constexpr std::size_t kTextCount = 74;
constexpr std::size_t kTextChars = 76;

// Cell header (type 2): the length and level words are those of the 2-D cell; the origin
// lies behind the 3-D range and matrix.
constexpr std::size_t kCellOrigin = 112;

// The most vertices an element buffer can hold.
constexpr int kMaxVertices =
    static_cast<int>((DGN_ELEMENT_BUFFER_BYTES - kVertices) / kVertexBytes);

} // namespace layout3d
