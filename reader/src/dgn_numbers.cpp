/*
 * Decodes an eight-byte VAX D-float, sign and exponent in the first word.
 */
#include "dgn_numbers.h"

#include <cmath>

namespace dgn {

double VaxD(const std::uint8_t* p) {
    const std::uint16_t w0 = Word(p);
    const unsigned exponent = (w0 >> 7) & 0xFFu;
    if (exponent == 0) return 0.0;
    // The 0.5 is the hidden bit: w0 0x4080 gives exponent 129, so 1.0.
    const double m = 0.5 + (w0 & 0x7F) / 256.0 + Word(p + 2) / 16777216.0 +
                     Word(p + 4) / 1099511627776.0 + Word(p + 6) / 72057594037927936.0;
    const double value = std::ldexp(m, static_cast<int>(exponent) - 128);
    return (w0 & 0x8000u) ? -value : value;
}

} // namespace dgn
