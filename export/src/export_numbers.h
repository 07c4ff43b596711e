// Number helpers of the export: doubles to design units, and the word order of the
// 32-bit values in elements.
#pragma once

#include <cmath>
#include <cstdint>

namespace vnexport {

// A double as 32-bit design units, truncated toward zero. NaN and values whose truncation
// does not fit give INT32_MIN, the value a reader takes for "no coordinate".
inline std::int32_t ToDesignUnits(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// A host coordinate as design units, truncated toward zero; false (and `out` untouched)
// when it is not finite or its truncation does not fit 32 bits. The sinks refuse such
// coordinates instead of writing them; this is the one place they convert a double.
inline bool ToDesignCoordinate(double v, std::int32_t* out) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
    *out = ToDesignUnits(v);
    return true;
}

// A 32-bit value with its 16-bit halves exchanged; applying it twice gives the value back.
inline std::uint32_t SwapWords(std::uint32_t v) {
    return (v << 16) | (v >> 16);
}

} // namespace vnexport
