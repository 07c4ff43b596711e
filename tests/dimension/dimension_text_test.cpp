// Dimension text formatting: accuracy formats, fraction characters, fractions, feet and
// inches, justification, and the optional blocks and string area read inside the element.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <optional>
#include <string>

#include "dgn_builder.h"
#include "dgn_parser.h"
#include "dimension_text.h"
#include "parser_probe.h"

namespace {

using namespace dgntest;

// Returns the result as a string, so cases can be compared by value; 64 bytes hold every text in
// the table.
std::string Fraction(double v, int c) {
    char text[64];
    CDgnParser::FormatFraction(text, sizeof text, v, c);
    return text;
}

// With 0x80 set, one further bit chooses the decimals, from 0x01 for one to 0x40 for seven, and no
// further bit means eight. Two bits at once, as in 0x83, a missing 0x80 or a code above a byte
// give whole numbers.
TEST(DimensionText, AccuracyFormats) {
    const struct {
        unsigned code;
        const char* format;
    } cases[] = {{0x81, "%1.1f"}, {0x82, "%1.2f"}, {0x84, "%1.3f"}, {0x88, "%1.4f"},
                 {0x90, "%1.5f"}, {0xA0, "%1.6f"}, {0xC0, "%1.7f"}, {0x80, "%1.8f"},
                 {0x00, "%1.0f"}, {0x83, "%1.0f"}, {0xC1, "%1.0f"}, {0xFF, "%1.0f"},
                 {8, "%1.0f"},    {300, "%1.0f"}};
    for (const auto& c : cases) {
        char format[16];
        CDgnParser::GetAccuracyFormat(c.code, format);
        EXPECT_STREQ(format, c.format) << c.code;
    }
}

// The denominator is 2c, and odd numerators are numbered from 128 + c: for 7/8, c is 4 and the
// glyph is 132 + 3 = 135. Even or negative numerators, and a c that is not a power of two up to
// 32, give 0, meaning no character.
TEST(DimensionText, FractionGlyphs) {
    const struct {
        int c, n, glyph;
    } cases[] = {
        {1, 1, 129}, {1, 7, 129},  {2, 1, 130},  {2, 3, 131},  {4, 1, 132},   {4, 7, 135},
        {8, 1, 136}, {8, 15, 143}, {16, 1, 144}, {32, 1, 160}, {32, 63, 191}, {3, 1, 0},
        {64, 1, 0},  {0, 1, 0},    {2, 0, 0},    {2, 4, 0},    {32, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDgnParser::GetFractionGlyph(c.c, c.n), c.glyph) << c.c << " " << c.n;
}

// The value is rounded to the nearest 1/(2c) and the fraction reduced before its character is
// looked up. With c = 8, 3.5625 is 3 and 9/16, so "3" is followed by 136 + 4 = 0x8C; with c = 32,
// 0.5 is 32/64 and becomes the character for 1/2. Rounding can carry, as 0.9 in quarters gives 1.
// What rounds to zero leaves an empty text, without a minus sign.
TEST(DimensionText, Fractions) {
    const struct {
        double v;
        int c;
        std::string text;
    } cases[] = {
        {2.5, 2, "2\x81"},
        {0.375, 4, "\x85"},
        {3.0, 8, "3"},
        {0.01, 2, ""},
        {4.2, 1, "4"},
        {4.3, 1, "4\x81"},
        {4.8, 1, "5"},
        {0.125, 2, "\x82"},
        {0.5, 2, "\x81"},
        {0.9, 2, "1"},
        {0.5, 32, "\x81"},
        {0.25, 32, "\x82"},
        {1.0 / 64, 32, "\xA0"},
        {63.0 / 64, 32, "\xBF"},
        {0.999, 32, "1"},
        {3.5625, 8, "3\x8C"},
        {3.7, 3, "3"},
        {0.0, 1, ""},
        {0.0, 32, ""},
        {-2.5, 2, "-2\x81"},
        {-0.375, 4, "-\x85"},
        {-0.01, 2, ""},
        {2147483647.5, 1, "2147483647\x81"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fraction(c.v, c.c), c.text) << c.v << " " << c.c;

    // Three bytes hold two characters and the terminating NUL, so "123" and its fraction are cut
    // after "12".
    char small[3];
    CDgnParser::FormatFraction(small, sizeof small, 123.5, 1);
    EXPECT_STREQ(small, "12"); // cut to the buffer
}

TEST(DimensionText, FeetAndInches) {
    CDgnParser parser;
    // The inches per foot come from the design settings of the parser, which is why this formatter
    // needs an instance while FormatFraction does not.
    DgnParserProbe::Design(parser).subPerMaster = 12;
    const struct {
        double v;
        int c;
        bool dash;
        std::string text;
    } cases[] = {
        {12.5, 2, true, "12'-6"},
        {12.0, 2, true, "12'-0"},
        {0.0625, 2, true, "\x83"},
        {12.04, 2, true, "12'-0\x81"},
        {12.5, 2, false, "12' 6"},
        {0.5, 2, true, "6"},
        {11.999, 2, true, "12'-0"},
        {1.0 + 11.9 / 12, 2, true, "2'-0"},
        {1.0 + 3.375 / 12, 8, true, "1'-3\x85"},
        {-12.5, 2, true, "-12'-6"},
        {0.0, 2, true, "0'-0"},
        {2.5, 3, true, "2'-6"},
    };
    for (const auto& c : cases) {
        char text[64];
        parser.FormatFeetInches(text, sizeof text, c.v, c.c, c.dash);
        EXPECT_EQ(std::string(text), c.text) << c.v << " " << c.c;
    }
    DgnParserProbe::Design(parser).subPerMaster =
        0; // no sub-units: whole feet and 0 inches, never a hang
    char text[64];
    parser.FormatFeetInches(text, sizeof text, 12.5, 2, true);
    EXPECT_STREQ(text, "12'-0");
}

TEST(DimensionText, DecimalValuesIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale unchanged, so the skip has nothing to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    char text[64];
    dimtext::FormatValue(-12.5, 2, text, sizeof text);
    // The locale belongs to the whole process, so it is put back before the check and before other
    // tests run.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_STREQ(text, "-12.50");
}

// The text width is its character count times w. Justification 2 centres it, (100 - 30) / 2 = 35,
// 3 ends it at xr, 100 - 30 = 70, and 0 and 1 start it at xl. The products can exceed 32 bits, and
// a start below the range is held at INT32_MIN.
TEST(DimensionText, Alignment) {
    const struct {
        int j;
        const char* text;
        std::int32_t xl, xr, w, x;
    } cases[] = {
        {2, "123", 0, 100, 10, 35},
        {3, "123", 0, 100, 10, 70},
        {0, "123", 0, 100, 10, 0},
        {1, "123", 0, 100, 10, 0},
        {2, "1234", 0, 5, 1, 0},                         // (5 - 4) / 2 rounds toward zero
        {2, "12345678", 0, 1, 1, -3},                    // (1 - 8) / 2 = -3
        {3, "AB", 0, INT32_MAX, INT32_MAX, -2147483647}, // no 32-bit overflow on the way
        {3, "ABC", 0, INT32_MIN, INT32_MAX, INT32_MIN},  // a start outside 32 bits
        {2, "", -10, 10, 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDgnParser::AlignDimensionText(c.j, c.text, c.xl, c.xr, c.w), c.x)
            << c.j << " " << c.text;
}

// An element with a point count, blocks and a string area as given; its view.
struct Stored {
    // The view points into these bytes, so it can be used only while this object exists.
    std::vector<std::uint8_t> bytes;
    DgnElementView View() const {
        // The lengths are in 16-bit words, hence the halving.
        return DgnElementView(bytes.data(), bytes.size() / 2,
                              static_cast<unsigned>(bytes.size() / 2));
    }
    explicit Stored(const DimensionSpec& s) : bytes(Dimension(s).ToBytes()) {}
};

TEST(DimensionBlocks, FindersTakeTheFirstBlockOfTheirType) {
    // A block starts with its length in words and then its type: 3 words make these 6 bytes, and
    // type 5 is one that none of the three finders looks for.
    const std::vector<std::uint8_t> other = {3, 5, 1, 2, 3, 4};
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> blocks;
        // The block count written to the element, where a case needs it to differ from the blocks
        // stored. It bounds the search, which is what ends the walk over a block of length 0.
        std::optional<std::uint8_t> count;
        int tolerance, symbolFont, symbol;
    } const cases[] = {
        {"none", {}, std::nullopt, 0, 0, 0},
        {"each kind after another block",
         {other, ToleranceBlock(1, 2, 3, 4, 5), SymbolFontBlock('X', 9), SymbolBlock('Y')},
         std::nullopt,
         1,
         1,
         1},
        {"the count ends the search", {other, SymbolBlock('Y')}, 1, 0, 0, 0},
        // A block of length 0 is visited again and again; what follows is never reached.
        {"a length of 0 does not move on", {{0, 5}, SymbolBlock('Y')}, std::nullopt, 0, 0, 0},
        {"a length of 0 on a match still matches",
         {{0, 8, 0, 0, 'Z', 0, 0, 0}},
         std::nullopt,
         0,
         0,
         1},
        // A tolerance block must hold its 32 bytes inside the element.
        {"a block cut by the element's end is absent", {{16, 1, 0, 0}}, std::nullopt, 0, 0, 0},
        {"a count beyond the blocks held", {SymbolBlock('Y')}, 200, 0, 0, 1},
    };
    for (const auto& c : cases) {
        DimensionSpec s;
        s.points = {PlainPoint(0, 0), PlainPoint(1, 0)};
        s.blocks = c.blocks;
        s.blockCount = c.count;
        const Stored stored(s);
        // The buffers start as zeros so that the checks below can tell a copied block from one
        // that was not found.
        std::uint8_t tolerance[32] = {}, symbolFont[4] = {}, symbol[8] = {};
        EXPECT_EQ(CDgnParser::FindToleranceBlock(stored.View(), tolerance), c.tolerance) << c.name;
        EXPECT_EQ(CDgnParser::FindSymbolFontBlock(stored.View(), symbolFont), c.symbolFont)
            << c.name;
        EXPECT_EQ(CDgnParser::FindSymbolBlock(stored.View(), symbol), c.symbol) << c.name;
        // Byte 29 holds the last argument of ToleranceBlock, 5, so finding it shows that the copy
        // reaches close to the end of the 32 bytes.
        EXPECT_EQ(tolerance[29], c.tolerance ? 5 : 0) << c.name;
        EXPECT_EQ(symbolFont[2], c.symbolFont ? 'X' : 0) << c.name;
        EXPECT_EQ(symbol[4] != 0, c.symbol != 0) << c.name;
    }
}

// Offsets count bytes from the start of the string area: "FIRST" and its NUL take 0 to 5, "SECOND"
// starts at 6 and "END" at 13, and 16 is the end of the element. Offsets outside the area give an
// empty text and length 0, while the result is still 1. The length is that of the stored string,
// so a 4-byte buffer gets "FIR" with length 5.
TEST(DimensionBlocks, StringsAreReadInsideTheElement) {
    DimensionSpec s;
    s.points = {PlainPoint(0, 0), PlainPoint(1, 0)};
    s.blocks = {SymbolBlock('Y')};
    s.AddString("FIRST");
    s.AddString("SECOND");
    s.strings.insert(s.strings.end(), {'E', 'N', 'D'}); // no NUL: ends with the element
    const Stored stored(s);
    const DgnElementView e = stored.View();
    const struct {
        int offset;
        std::size_t size;
        std::string text;
        std::size_t length;
    } cases[] = {
        {0, 64, "FIRST", 5}, {6, 64, "SECOND", 6}, {2, 64, "RST", 3},
        {13, 64, "END", 3},  {0, 4, "FIR", 5},     {-1, 64, "", 0},
        {-5, 64, "", 0},     {16, 64, "", 0},      {5000, 64, "", 0},
    };
    for (const auto& c : cases) {
        char text[64];
        // A starting value that no case expects shows that the length is written even when there
        // is no string.
        std::size_t length = 99;
        EXPECT_EQ(CDgnParser::GetDimensionString(e, c.offset, text, c.size, &length), 1);
        EXPECT_EQ(std::string(text), c.text) << c.offset;
        EXPECT_EQ(length, c.length) << c.offset;
    }

    // A point count beyond the records held puts the blocks and strings outside.
    s.pointCount = 200;
    const Stored far(s);
    char text[64];
    CDgnParser::GetDimensionString(far.View(), 0, text, sizeof text);
    EXPECT_STREQ(text, "");
    std::uint8_t symbol[8];
    EXPECT_EQ(CDgnParser::FindSymbolBlock(far.View(), symbol), 0);
}

} // namespace
