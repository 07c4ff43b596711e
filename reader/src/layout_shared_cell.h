// Byte offsets of the fields of shared-cell definitions (type 34) and instances (type 35),
// from the start of the element. Their 32-bit fields are plain little-endian integers; the
// instance's matrix is D-floats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dgn/dgn_element.h"

namespace layoutcell {

// Both kinds: the name, NUL-terminated (read within the element, at most
// DGN_SHARED_CELL_NAME_CHARS characters).
constexpr std::size_t kName = 164;

// Definition: word 18 (DGN_WORD_CELL_LENGTH) the words of the definition with its
// components after the first 19; the origin x, y, z.
constexpr std::size_t kDefinitionOrigin = 148;

// Instance: the flags word, the matrix (nine D-floats in a 3-D model, m0, m1, m3, m4 in a
// 2-D one), the origin x, y, z, and the instance's own association ID.
constexpr unsigned kFlagsWord = 18;
constexpr std::size_t kMatrix = 76;
constexpr std::size_t kOrigin = 148;
constexpr std::size_t kAssocId = 160;

// An associative origin takes the place of the origin: the ID of the element it sits on,
// the key point as two 16-bit halves that add up, and a 32-bit value whose top byte marks
// the kind (1, a key point).
constexpr std::size_t kOriginAssocId = 148;
constexpr std::size_t kOriginKeyPoint = 152;
constexpr std::size_t kOriginKindTop = 159; // top byte of the value at 156
constexpr std::uint8_t kOriginKindKeyPoint = 1;

// Flags of word 18.
constexpr std::uint16_t kLevelOverride = 0x0001;
constexpr std::uint16_t kColorOverride = 0x0008;
constexpr std::uint16_t kWeightOverride = 0x0010;
constexpr std::uint16_t kStyleOverride = 0x0020;
constexpr std::uint16_t kAssociativeOrigin = 0x0040;

} // namespace layoutcell
