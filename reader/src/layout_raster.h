// Byte offsets of the fields of the raster elements of 2-D designs, from the start of the
// element: the raster header (type 87) and its one component per row (type 88), and the
// raster reference attachment (type 90). int32 fields are high word first, D-floats
// four-word VAX values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace layoutRaster {

// Raster header (type 87).
constexpr std::size_t kFormatWord = 20; // bits 3-7: the format code
constexpr unsigned kFormatShift = 3;
constexpr unsigned kFormatMask = 0x1F;
constexpr std::size_t kWidthWord = 22;  // pixels per row
constexpr std::size_t kHeightWord = 23; // rows
constexpr std::size_t kPixelSize = 60;  // D-float, design units per pixel
constexpr std::size_t kOrigin = 68;     // x, y, z: the top-left corner

// Format codes: 1 and 9 are images of 1 bit per pixel, 2 of 8 bits per pixel.
constexpr unsigned kFormatBitmap = 1;
constexpr unsigned kFormatBitmapAlt = 9;
constexpr unsigned kFormatByte = 2;

// Raster component (type 88).
constexpr std::size_t kRowWord = 21;          // row index from 0, top row first
constexpr std::size_t kRowData = 46;          // the row's pixels
constexpr std::uint32_t kMaxRowBytes = 65536; // 8 bits per pixel, 65,535 pixels, padded

// Raster reference attachment (type 90).
constexpr std::size_t kLongNameMarker = 41; // 1: the name goes on in a linkage
constexpr std::size_t kName = 42;           // NUL-terminated
constexpr std::size_t kLongNameStart = 43;  // first part of a long name
constexpr std::size_t kOriginX = 114;       // D-floats
constexpr std::size_t kOriginY = 122;
constexpr std::size_t kExtentX = 138;
constexpr std::size_t kExtentY = 146;
// The linkage holding the rest of a long name: looked for in steps of 4 words from the
// start of the linkage area; its text starts 12 words after the marker word.
constexpr std::uint16_t kNameLinkageWord = 0x007F;
constexpr unsigned kNameLinkageStep = 4;
constexpr unsigned kNameLinkageText = 12;

} // namespace layoutRaster
