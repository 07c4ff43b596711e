// Byte offsets of the fields of a reference attachment element (type 5 level 9, or type
// 66 level 5), from the start of the element. int32 fields are high word first, D-floats
// four-word VAX values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace layoutRef {

constexpr std::size_t kFileNameLength = 36; // signed 16-bit: bytes of the file's name
constexpr std::size_t kFileName = 38;       // the referenced file's name, no NUL of its own
constexpr std::size_t kStateFlag = 106; // signed 16-bit: non-zero gives 1
constexpr std::size_t kLevelMask = 124; // four words: bit i of word k is level 16k + i + 1
constexpr std::size_t kOrigin = 188;    // x, y, z in reference-file units
constexpr std::size_t kRotation = 200;  // nine D-floats, or m0, m1, m3, m4 for a 2-D master
constexpr std::size_t kScale = 272;     // D-float
constexpr std::size_t kOffset = 280;    // x, y, z in master units
constexpr std::size_t kName = 318;      // the attachment's name, NUL-terminated
constexpr std::size_t kNameEnd = 360;   // the name's field ends at the symbology mask
constexpr std::size_t kSymbologyMask = 360;
constexpr std::size_t kLevelSymbology = 362; // 63 words, levels 1-63
constexpr std::size_t kClipHalfDepth = 488;
constexpr std::size_t kClipCount = 492;  // signed 16-bit
constexpr std::size_t kClipPoints = 494; // x, y of each point, 8 bytes a point

// Parts of the level symbology an attachment replaces: all the bits of a part must be set.
constexpr std::uint16_t kStyleBits = 0x0007;
constexpr std::uint16_t kWeightBits = 0x00F8;
constexpr std::uint16_t kColorBits = 0xFF00;

// Clip list markers, in x or y: the list ends, or the point is passed over.
constexpr std::int32_t kClipEnd = INT32_MIN;
constexpr std::int32_t kClipSkip = INT32_MAX;
constexpr std::int32_t kClipSkipAlso = INT32_MIN + 1;

} // namespace layoutRef
