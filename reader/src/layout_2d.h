// Byte offsets of the fields of the 2-D graphic elements, from the start of the element.
// int32 fields are high word first, angles sign-magnitude in 1/360,000 degree, and the
// D-floats four-word VAX values.
#pragma once

#include <cstddef>

#include "dgn/dgn_element.h"

namespace layout2d {

// Line (type 3): start and end point.
constexpr std::size_t kLineStart = 36;
constexpr std::size_t kLineEnd = 44;

// Line string, shape, curve (types 4, 6, 11): signed 16-bit vertex count, then x, y pairs.
constexpr std::size_t kVertexCount = 36;
constexpr std::size_t kVertices = 38;
constexpr std::size_t kVertexBytes = 8;

// Arc (type 16).
constexpr std::size_t kArcStart = 36;
constexpr std::size_t kArcSweep = 40;
constexpr std::size_t kArcPrimary = 44;
constexpr std::size_t kArcSecondary = 52;
constexpr std::size_t kArcRotation = 60;
constexpr std::size_t kArcOrigin = 64; // x, then y at 72

// Ellipse (type 15).
constexpr std::size_t kEllipsePrimary = 36;
constexpr std::size_t kEllipseSecondary = 44;
constexpr std::size_t kEllipseRotation = 52;
constexpr std::size_t kEllipseOrigin = 56; // x, then y at 64

// Text (type 17).
constexpr std::size_t kTextFont = 36;
constexpr std::size_t kTextLength = 38;
constexpr std::size_t kTextHeight = 42;
constexpr std::size_t kTextRotation = 46;
constexpr std::size_t kTextOrigin = 50; // x, then y at 54
constexpr std::size_t kTextCount = 58;
constexpr std::size_t kTextChars = 60;

// Cell header (type 2): word 18 the cell's words after its first 19 (DGN_WORD_CELL_LENGTH),
// words 22-25 the levels of its components, origin at 84 and 88.
constexpr std::size_t kCellLevelWord = 22;
constexpr std::size_t kCellOrigin = 84;

// The most vertices an element buffer can hold.
constexpr int kMaxVertices =
    static_cast<int>((DGN_ELEMENT_BUFFER_BYTES - kVertices) / kVertexBytes);

} // namespace layout2d
