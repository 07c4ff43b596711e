// The four number encodings on literal bytes, Radix-50 names and the text trimmers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

#include "dgn_numbers.h"
#include "dgn_parser.h"
#include "dgn_text.h"

namespace {

// Lays out 16-bit words as they stand in a file, low byte first, whatever the byte order of the
// machine: 0x1234 becomes 34 12. The order of the words is kept, so each decoder under test
// decides which word is the high one.
std::vector<std::uint8_t> LittleEndianWords(std::initializer_list<std::uint16_t> words) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return bytes;
}

// One pair of words with the three values that the three 32-bit readers must make of it.
struct Int32Case {
    std::uint16_t w0, w1;
    std::int32_t asSigned;
    std::uint32_t asUnsigned;
    std::int32_t asSignMagnitude;
};

// w0 is the high word, so {1, 0} is 65536. Sign-magnitude takes the top bit as the sign and the
// other 31 as the size: 0x80000005 is -5 there but INT32_MIN + 5 in two's complement, and
// 0xFFFFFFFE is -2147483646 and not -2.
TEST(NumberEncodings, HighWordFirstAndSignMagnitude) {
    const Int32Case cases[] = {
        {0xFFFF, 0xFFFE, -2, 4294967294u, -2147483646},
        {0x8000, 0x0005, INT32_MIN + 5, 0x80000005u, -5},
        {0x0000, 0x0005, 5, 5u, 5},
        {0x0001, 0x0000, 65536, 65536u, 65536},
        {0x7FFF, 0xFFFF, INT32_MAX, 0x7FFFFFFFu, INT32_MAX},
        {0x8000, 0x0000, INT32_MIN, 0x80000000u, 0}, // negative zero
        {0x0000, 0x0000, 0, 0u, 0},
    };
    for (const auto& c : cases) {
        const auto b = LittleEndianWords({c.w0, c.w1});
        EXPECT_EQ(CDgnParser::GetInt32(b.data()), c.asSigned) << c.w0 << "," << c.w1;
        EXPECT_EQ(CDgnParser::GetUInt32(b.data()), c.asUnsigned) << c.w0 << "," << c.w1;
        EXPECT_EQ(CDgnParser::GetSignMagnitudeInt32(b.data()), c.asSignMagnitude)
            << c.w0 << "," << c.w1;
    }
}

// Here the low word comes first as well: 78 56 34 12 is 0x12345678, where the high-word-first
// reader would give 0x56781234.
TEST(NumberEncodings, LittleEndian32) {
    const std::uint8_t b[] = {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(dgn::Int32LittleEndian(b), 0x12345678);
    EXPECT_EQ(dgn::Int32LittleEndian(b + 4), -2);
}

// The first word holds the sign, eight exponent bits with a bias of 128, and the top seven
// fraction bits below a hidden leading one that counts as 0.5. So 0x4080 has exponent 129 and
// gives 0.5 * 2 = 1.0, and 0x40C0 adds the next fraction bit for 0.75 * 2 = 1.5.
TEST(NumberEncodings, VaxDFloat) {
    struct Case {
        std::uint16_t w[4];
        double value;
    } const cases[] = {
        {{0x4080, 0, 0, 0}, 1.0},
        {{0xC080, 0, 0, 0}, -1.0},
        {{0x4180, 0, 0, 0}, 4.0},
        {{0x0000, 0, 0, 0}, 0.0},
        {{0x007F, 0xFFFF, 0xFFFF, 0xFFFF}, 0.0}, // exponent 0 is zero whatever the fraction
        {{0x8000, 0, 0, 0}, 0.0},                // "negative zero" is zero too
        {{0x40C0, 0, 0, 0}, 1.5},
        {{0x4100, 0, 0, 0}, 2.0},
        {{0x3F80, 0, 0, 0}, 0.25},
        {{0x4149, 0x0FDA, 0xA221, 0x68C0}, 3.14159265358979323846},
    };
    for (const auto& c : cases) {
        const auto b = LittleEndianWords({c.w[0], c.w[1], c.w[2], c.w[3]});
        EXPECT_DOUBLE_EQ(CDgnParser::VaxDToDouble(b.data()), c.value) << c.value;
    }
    // The axes of an ellipse of mapsheet-a: 100 as the writer computed it, a hair below.
    const auto hair = LittleEndianWords({0x43C7, 0xFFFF, 0xFFFF, 0xFFE0});
    // Exact comparison is needed: the value is 2^-44 below 100, which is four units in the last
    // place, and EXPECT_DOUBLE_EQ accepts that much and would pass for 100 too.
    EXPECT_EQ(CDgnParser::VaxDToDouble(hair.data()), 99.99999999999994);
    // The largest and smallest exponents stay finite.
    const auto big = LittleEndianWords({0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF});
    // Exponent 1 with an empty fraction is 0.5 * 2^-127 = 2^-128. One exponent lower would read as
    // zero.
    const auto tiny = LittleEndianWords({0x0080, 0, 0, 0});
    // Exponent 255 with a full fraction lies just below 2^127, about 1.7e38.
    EXPECT_GT(CDgnParser::VaxDToDouble(big.data()), 1e38);
    EXPECT_GT(CDgnParser::VaxDToDouble(tiny.data()), 0.0);
}

// The fraction is cut toward zero before the range is judged, so 2147483647.9 still fits. Anything
// that does not fit gives INT32_MIN, even when it is positive. A plain C++ cast of such a value,
// or of NaN, is undefined, so the result has to be settled explicitly.
TEST(NumberEncodings, DoubleToDesignUnits) {
    struct Case {
        double in;
        std::int32_t out;
    } const cases[] = {
        {0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {2147483647.0, INT32_MAX},
        {2147483647.9, INT32_MAX},
        {-2147483648.0, INT32_MIN},
        {-2147483648.9, INT32_MIN},
        {2147483648.0, INT32_MIN},
        {1e300, INT32_MIN},
        {-1e300, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dgn::ToDesignUnits(c.in), c.out) << c.in;
}

// Near 2e9 neighbouring doubles are about 2.4e-7 apart, so 1999999998.9999995 is two steps from
// the integer and snaps, while 1999999998.99999 is some forty steps away and is truncated.
// 2147483647.9999998 is just as close to 2^31, but that does not fit, so truncation gives
// INT32_MAX.
TEST(NumberEncodings, SizesAndCentresWithinNoiseOfAnIntegerAreThatInteger) {
    struct Case {
        double in;
        std::int32_t out;
    } const cases[] = {
        {99.99999999999994, 100}, // four units of the last place below
        {100.00000000000006, 100},
        {0.9999999999999999, 1},
        {-7.999999999999999, -8}, // truncation would give -7
        {1999999998.9999995, 1999999999},
        // Genuine fractions truncate toward zero, near an integer or far from zero.
        {99.5, 99},
        {99.999999, 99},
        {-2.5, -2},
        {1e-12, 0},
        {1999999999.5, 1999999999},
        {1999999998.99999, 1999999998},
        // An integer outside the 32-bit range is no nearer than truncation; NaN and
        // infinities give what ToDesignUnits gives.
        {2147483647.9999998, INT32_MAX},
        {-2147483647.9999998, INT32_MIN}, // but -2^31 is in range
        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
        {-std::numeric_limits<double>::infinity(), INT32_MIN},
    };
    // Seventeen digits tell neighbouring doubles apart in a failure message; the default six would
    // print 99.99999999999994 as 100.
    for (const auto& c : cases)
        EXPECT_EQ(dgn::SnapToDesignUnits(c.in), c.out) << std::setprecision(17) << c.in;
}

// A character's position in the string is its code. The last one, 40, turns up only in words from
// 40 * 1600 = 64000 upward.
TEST(Rad50, Characters) {
    const std::string expected = " ABCDEFGHIJKLMNOPQRSTUVWXYZ$._0123456789:";
    for (unsigned code = 0; code < expected.size(); ++code)
        EXPECT_EQ(Rad50Char(code), expected[code]) << code;
}

// A word packs three codes as 1600 * a + 40 * b + c, so 0x0690 = 1680 is 1, 2, 0, or "AB ". The
// count is in characters, not words, and may end inside a word: 4 takes just the first character
// of the second word.
TEST(Rad50, Words) {
    struct Case {
        std::vector<std::uint16_t> words;
        int count;
        const char* text;
    } const cases[] = {
        {{0x0690}, 3, "AB "},
        {{0x0690}, 2, "AB"},
        {{0x0690}, 1, "A"},
        {{0x0690, 1600 * 3 + 40 * 4 + 5}, 6, "AB CDE"},
        {{0x0690, 1600 * 3 + 40 * 4 + 5}, 4, "AB C"},
        {{64000}, 1, ":"},
        {{0xFFFF}, 3, ":8O"}, // codes 40, 38, 15
        {{}, 0, ""},
    };
    for (const auto& c : cases) {
        char out[16];
        // The filler shows up in the comparison if the terminating zero is not written, also for a
        // count of 0.
        std::memset(out, 'x', sizeof out);
        Rad50ToText(c.count, c.words.data(), out);
        EXPECT_STREQ(out, c.text);
    }
}

// Zeros go only when they follow a decimal point, so "100" keeps its own, and a point left bare
// goes with them: "3.000" becomes "3".
TEST(TextTrim, Numbers) {
    struct Case {
        const char* in;
        const char* out;
    } const cases[] = {
        {"2.500", "2.5"}, {"3.000", "3"},   {"100", "100"}, {"0", "0"},  {"0.000", "0"},
        {"10.0", "10"},   {"1.25", "1.25"}, {"", ""},       {"0.", "0"}, {"-0.50", "-0.5"},
    };
    for (const auto& c : cases) {
        char text[32];
        // The trimmer works in place, so the literal is copied to a writable array first.
        std::snprintf(text, sizeof text, "%s", c.in);
        TrimNumberText(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

// Only the end is trimmed. An all-blank text has to stop at its start and come out empty.
TEST(TextTrim, Blanks) {
    struct Case {
        const char* in;
        const char* out;
    } const cases[] = {{"AB  ", "AB"}, {"   ", ""}, {"", ""}, {" A B ", " A B"}, {"A", "A"}};
    for (const auto& c : cases) {
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.in);
        TrimTrailingBlanks(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

// The size includes the terminating zero: 123.25 with two decimals is "123.25", and a size of 4
// leaves room for "123". Zero decimals leave out the point as well.
TEST(TextHelpers, FormatFixed) {
    struct Case {
        double value;
        int decimals;
        std::size_t size;
        const char* out;
    } const cases[] = {
        {2.5, 6, 64, "2.500000"},
        {-5.0, 6, 64, "-5.000000"},
        {0.0, 4, 64, "0.0000"},
        {1.23456789, 4, 64, "1.2346"},
        {1e22, 6, 64, "10000000000000000000000.000000"},
        {123.25, 2, 4, "123"}, // cut to the buffer
        {7.0, 0, 64, "7"},
    };
    for (const auto& c : cases) {
        char text[64];
        // Without this filler, a missing terminator could be hidden by zeros already in the array.
        std::memset(text, 'x', sizeof text);
        FormatFixed(c.value, c.decimals, text, c.size);
        EXPECT_STREQ(text, c.out) << c.value;
    }
}

} // namespace
