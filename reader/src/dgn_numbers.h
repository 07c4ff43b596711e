// The number encodings of design-file elements, each decoded in one place from bytes in
// their own order (never through a pointer cast).
#pragma once

#include <cstdint>

#include "dgn/dgn_units.h"

namespace dgn {

inline std::uint16_t Word(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// 32-bit integer stored high word first, each word little-endian.
inline std::uint32_t UInt32HighFirst(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(Word(p)) << 16) | Word(p + 2);
}
inline std::int32_t Int32HighFirst(const std::uint8_t* p) {
    return static_cast<std::int32_t>(UInt32HighFirst(p));
}

// Sign-magnitude 32-bit value in the same word order (element angles).
inline std::int32_t SignMagnitude32(const std::uint8_t* p) {
    const std::uint32_t bits = UInt32HighFirst(p);
    const auto magnitude = static_cast<std::int32_t>(bits & 0x7FFFFFFFu);
    return (bits & 0x80000000u) ? -magnitude : magnitude;
}

// Plain little-endian 32-bit integer (low word first).
inline std::int32_t Int32LittleEndian(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

// VAX D-float: dgn::VaxD, beside the design units in dgn/dgn_units.h.

} // namespace dgn
