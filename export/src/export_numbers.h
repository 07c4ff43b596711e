// Number helpers of the export: doubles to design units (the format's one conversion),
// and the word order of the 32-bit values in elements.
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

} // namespace vnexport
