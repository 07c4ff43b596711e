// Design units and angles, as the reader decodes them and the export writes them: the one
// conversion of a double to 32-bit design units (and its form for sizes and centres), the
// format's D-float, and the angle constants of the format.
#pragma once

#include <cmath>
#include <cstdint>

// Angles: radians in code, 1/360,000 degree in elements. Degrees convert with the
// format's factor (pi/180 to 11 places), and a full ellipse is swept by the format's
// 6.2831853072; DGN_PI and DGN_TWO_PI are the exact doubles.
constexpr double DGN_DEG_TO_RAD = 0.01745329252;
constexpr double DGN_ANGLE_UNITS_PER_DEGREE = 360000.0;
constexpr std::int32_t DGN_FULL_CIRCLE_UNITS = 129600000; // 360 degrees
constexpr double DGN_FULL_SWEEP = 6.2831853072;
constexpr double DGN_PI = 3.141592653589793;
constexpr double DGN_TWO_PI = 6.283185307179586;

namespace dgn {

// An element angle (1/360,000 degree) in radians.
inline double AngleUnitsToRadians(std::int32_t units) {
    return units / DGN_ANGLE_UNITS_PER_DEGREE * DGN_DEG_TO_RAD;
}

// Whether a double truncated toward zero fits 32-bit design units (never for NaN).
inline bool FitsDesignUnits(double v) {
    return v > -2147483649.0 && v < 2147483648.0;
}

// Double to 32-bit design units, truncated toward zero. NaN and values outside the
// 32-bit range give INT32_MIN, so hostile coordinates never reach undefined behaviour.
inline std::int32_t ToDesignUnits(double v) {
    if (!FitsDesignUnits(v)) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// A size or centre in design units. Sizes and centres computed from stored D-floats carry
// the noise of the last places of a double (an axis of 100 decodes as 99.99999999999994),
// so a value that close to an integer is that integer: within 1e-9 of it relative, and
// never more than 1e-6 units away (four units of the last place at the edge of the 32-bit
// range), so that a genuine fraction, at any magnitude, still truncates toward zero.
inline std::int32_t SnapToDesignUnits(double v) {
    const double nearest = std::round(v);
    const double tolerance = std::fmin(1e-9 * std::fabs(nearest), 1e-6);
    if (FitsDesignUnits(nearest) && std::fabs(v - nearest) <= tolerance)
        return static_cast<std::int32_t>(nearest);
    return ToDesignUnits(v);
}

// VAX D-float, the format's double: four little-endian words; bit 15 of the first is the
// sign, bits 7-14 an excess-128 exponent (0: the value is 0.0), and the 55 fraction bits
// that follow, most significant first, come after a hidden leading 0.5.
inline double VaxD(const std::uint8_t* p) {
    auto word = [p](int k) { return static_cast<unsigned>(p[2 * k] | (p[2 * k + 1] << 8)); };
    const unsigned w0 = word(0);
    const unsigned exponent = (w0 >> 7) & 0xFFu;
    if (exponent == 0) return 0.0;
    const double m = 0.5 + (w0 & 0x7F) / 256.0 + word(1) / 16777216.0 + word(2) / 1099511627776.0 +
                     word(3) / 72057594037927936.0;
    const double value = std::ldexp(m, static_cast<int>(exponent) - 128);
    return (w0 & 0x8000u) ? -value : value;
}

} // namespace dgn
