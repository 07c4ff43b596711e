// Number helpers of the export: doubles to design units (the format's one conversion),
// and the word order of the 32-bit values in elements.
#pragma once

#include <cmath>
#include <cstdint>

#include "dgn/dgn_units.h"

namespace vnexport {

using dgn::ToDesignUnits;

// A 32-bit value with its 16-bit halves exchanged; applying it twice gives the value back.
inline std::uint32_t SwapWords(std::uint32_t v) {
    return (v << 16) | (v >> 16);
}

} // namespace vnexport
