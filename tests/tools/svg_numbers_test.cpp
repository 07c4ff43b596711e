// The numbers of the picture's path data: at most two decimals, no trailing zeros, the
// exact decimal rounding of the value, as the C library's conversion gives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "svg_output.h"

namespace {

// The C library's "%.2f" without trailing zeros; values under half a hundredth are 0.
std::string Expected(double v) {
    if (std::fabs(v) < 0.005) v = 0;
    char text[512];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string Written(double v) {
    std::string s;
    dgnhost::Writer::AppendNumber(&s, v);
    return s;
}

TEST(SvgNumbers, EveryValueIsWrittenAsItsDecimalRounding) {
    const double kValues[] = {
        0, -0.0, 0.004999, -0.004999, 0.005, -0.005, 0.125, 0.375, -0.125, 2.675, 1.005,
        99.995, -99.995, 0.1, 0.7, 1234.5, -1234.56, 1e11 + 0.125, 999999999999.99,
        1e12, -1e12 - 0.5, 1e15 + 0.25, 4.5e18, -9.3e18, 1e300, -1e300};
    for (double v : kValues)
        EXPECT_EQ(Written(v), Expected(v)) << v;
    // Hundredths and the values between them, as coordinates on a page come.
    for (long i = -300000; i <= 300000; ++i) {
        const double hundredths = std::round(i * 1.37) / 100;
        ASSERT_EQ(Written(hundredths), Expected(hundredths)) << i;
        const double between = i * 0.0012345;
        ASSERT_EQ(Written(between), Expected(between)) << i;
    }
}

// A coordinate given as its whole number of hundredths reads as its quotient does.
TEST(SvgNumbers, HundredthsAreWrittenAsTheirQuotient) {
    const double kValues[] = {0, -0.0, 1, -1, 12.5, -0.004, 123456.789, -98765.4321,
                              9.9e13, 1.00000001e14, -3e15, 7.7e20};
    auto check = [](double v) {
        const double hundredths = std::round(v * 100);
        std::string s;
        dgnhost::Writer::AppendHundredths(&s, hundredths);
        return s == Expected(hundredths / 100);
    };
    for (double v : kValues)
        EXPECT_TRUE(check(v)) << v;
    for (long i = -300000; i <= 300000; ++i)
        ASSERT_TRUE(check(i * 0.0123457)) << i;
}

} // namespace
