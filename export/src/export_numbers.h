// Number helpers of the export: doubles to design units (the format's one conversion),
// and the byte and word order in which words and 32-bit values stand in elements.
#pragma once

#include <cmath>
#include <cstdint>

#include "dgn/dgn_units.h"

namespace vnexport {

using dgn::ToDesignUnits;

// A host coordinate as design units, truncated toward zero; false (and `out` untouched)
// when it is not finite or its truncation does not fit 32 bits. The sinks refuse such
// coordinates instead of writing them; this is the one place they convert a double.
inline bool ToDesignCoordinate(double v, std::int32_t* out) {
    if (!dgn::FitsDesignUnits(v)) return false;
    *out = ToDesignUnits(v);
    return true;
}

// A 32-bit value with its 16-bit halves exchanged; applying it twice gives the value back.
inline std::uint32_t SwapWords(std::uint32_t v) {
    return (v << 16) | (v >> 16);
}

// A 16-bit word as the file holds it, low byte first, at `at`.
inline void PutWord(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v & 0xFF);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

// A 32-bit value as the elements hold it, high word first, at `at`: in memory the low half
// comes first, swapped the high half does.
inline void PutUInt32(std::uint8_t* at, std::uint32_t v) {
    const std::uint32_t fileOrder = SwapWords(v);
    PutWord(at, static_cast<std::uint16_t>(fileOrder & 0xFFFF));
    PutWord(at + 2, static_cast<std::uint16_t>(fileOrder >> 16));
}

} // namespace vnexport
