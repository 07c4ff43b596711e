// Invariants of the built-in stroke font tables and the byte-to-glyph rule.
#include "stroke_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Absorbs float rounding in derived limits such as 0.8f - 0.2f. The lower x limit is exactly 0, so
// it gets no tolerance.
constexpr float kEpsilon = 1e-6f;
constexpr float kMinGap = 0.2f; // free space a glyph leaves before its advance

// The cast must come before the subtraction. Where char is signed, '\x81' is -127 and would give
// -159, while as an unsigned byte it gives 129 - 32 = 97. 'A' gives 65 - 32 = 33.
int GlyphOf(char c) {
    return static_cast<unsigned char>(c) - 32;
}

std::string GlyphName(int g) {
    return "glyph " + std::to_string(g);
}

// Each glyph owns a run of count segments starting at first. A run must begin where the previous
// one ends, the first at 0 and the last ending at the table size, so no segment is skipped or
// shared. Adding a segment to one glyph therefore shifts first for all later glyphs.
TEST(StrokeFont, GlyphsChainThroughTheSegmentTable) {
    EXPECT_EQ(kStrokeGlyphs[0].first, 0);
    for (int g = 1; g < kStrokeGlyphCount; ++g)
        EXPECT_EQ(kStrokeGlyphs[g].first, kStrokeGlyphs[g - 1].first + kStrokeGlyphs[g - 1].count)
            << GlyphName(g);
    const StrokeGlyph& last = kStrokeGlyphs[kStrokeGlyphCount - 1];
    EXPECT_EQ(last.first + last.count, kStrokeSegmentCount);
}

// Glyph 0 is the space (32 - 32). Its empty run still takes part in the chain, so glyph 1 also
// starts at segment 0.
TEST(StrokeFont, OnlyTheSpaceHasNoStrokes) {
    EXPECT_EQ(int(kStrokeGlyphs[0].count), 0);
    for (int g = 1; g < kStrokeGlyphCount; ++g)
        EXPECT_GT(int(kStrokeGlyphs[g].count), 0) << GlyphName(g);
}

TEST(StrokeFont, SegmentsStayInsideTheGlyphBox) {
    for (int g = 0; g < kStrokeGlyphCount; ++g) {
        const StrokeGlyph& glyph = kStrokeGlyphs[g];
        // Fatal, because the class indexes kStrokeAdvances on the next line.
        ASSERT_LT(int(glyph.widthClass), kStrokeWidthClassCount) << GlyphName(g);
        // The right limit depends on the advance: class 0 gives min(0.8, 1.0 - 0.2) = 0.8, class 1
        // gives 0.6, class 2 gives 0.4 and class 3 gives 0.2.
        const float maxX = std::fmin(0.8f, kStrokeAdvances[glyph.widthClass] - kMinGap);
        // The second condition keeps a wrong run from reading past the segment table. The overrun
        // itself is reported by the chain test.
        for (int i = glyph.first; i < glyph.first + glyph.count && i < kStrokeSegmentCount; ++i) {
            const StrokeSegment& s = kStrokeSegments[i];
            SCOPED_TRACE(GlyphName(g) + ", segment " + std::to_string(i));
            for (float x : {s.x1, s.x2}) {
                EXPECT_GE(x, 0.0f);
                EXPECT_LE(x, maxX + kEpsilon);
            }
            for (float y : {s.y1, s.y2}) {
                // Strokes may reach 0.2 below the baseline at y = 0.
                EXPECT_GE(y, -0.2f - kEpsilon);
                EXPECT_LE(y, 1.0f + kEpsilon);
            }
            EXPECT_FALSE(s.x1 == s.x2 && s.y1 == s.y2) << "segment of zero length";
        }
    }
}

TEST(StrokeFont, AdvancesByWidthClass) {
    EXPECT_EQ(kStrokeAdvances[0], 1.0f);
    EXPECT_EQ(kStrokeAdvances[1], 0.8f);
    EXPECT_EQ(kStrokeAdvances[2], 0.6f);
    EXPECT_EQ(kStrokeAdvances[3], 0.4f);
}

TEST(StrokeFont, WidthClassOfEveryGlyph) {
    // Characters 127-129 stand for the degree, plus-minus and diameter glyphs.
    const std::string classes[kStrokeWidthClassCount] = {
        " #$&23456789@ABCDGHJKMNOPQRSTUVWXYZ_",
        "\"%()*+-/01<=>?EFL[\\]^abcdefghkmnopqrstuvwxyz~\x81",
        "!',.:;`j{|\x7f\x80",
        "Iil}",
    };
    // Counts how often each glyph is listed, so the final loop catches both a glyph missing from
    // the class strings and one listed twice.
    std::vector<int> seen(kStrokeGlyphCount, 0);
    for (int widthClass = 0; widthClass < kStrokeWidthClassCount; ++widthClass) {
        for (char c : classes[widthClass]) {
            const int g = GlyphOf(c);
            // These two checks are fatal because g indexes seen and kStrokeGlyphs below.
            ASSERT_GE(g, 0);
            ASSERT_LT(g, kStrokeGlyphCount);
            ++seen[g];
            EXPECT_EQ(int(kStrokeGlyphs[g].widthClass), widthClass) << "character '" << c << "'";
        }
    }
    for (int g = 0; g < kStrokeGlyphCount; ++g)
        EXPECT_EQ(seen[g], 1) << GlyphName(g) << " listed once";
}

struct FixedGlyph {
    int glyph;
    // In table order, since the comparison goes index by index. The same strokes in another order
    // or direction would fail.
    std::vector<StrokeSegment> segments;
};

TEST(StrokeFont, FixedGlyphsHaveTheirExactSegments) {
    const FixedGlyph cases[] = {
        {GlyphOf('A'),
         {{0, 0, 0, 0.75f},
          {0, 0.75f, 0.25f, 1},
          {0.25f, 1, 0.5f, 1},
          {0.5f, 1, 0.75f, 0.75f},
          {0.75f, 0.75f, 0.75f, 0},
          {0, 0.375f, 0.75f, 0.375f}}},
        {GlyphOf('I'), {{0, 0, 0, 1}}},
        {GlyphOf('1'), {{0, 0.75f, 0.25f, 1}, {0.25f, 1, 0.25f, 0}, {0, 0, 0.5f, 0}}},
        {GlyphOf('-'), {{0, 0.5f, 0.6f, 0.5f}}},
        {kStrokeGlyphDegree,
         {{0, 0.875f, 0.1f, 1},
          {0.1f, 1, 0.2f, 0.875f},
          {0.2f, 0.875f, 0.1f, 0.75f},
          {0.1f, 0.75f, 0, 0.875f}}},
        {kStrokeGlyphPlusMinus,
         {{0, 0.75f, 0.4f, 0.75f}, {0.2f, 0.95f, 0.2f, 0.55f}, {0, 0.25f, 0.4f, 0.25f}}},
        {kStrokeGlyphDiameter,
         {{0, 0.4f, 0.2f, 0.6f},
          {0.2f, 0.6f, 0.4f, 0.6f},
          {0.4f, 0.6f, 0.6f, 0.4f},
          {0.6f, 0.4f, 0.6f, 0.2f},
          {0.6f, 0.2f, 0.4f, 0},
          {0.4f, 0, 0.2f, 0},
          {0.2f, 0, 0, 0.2f},
          {0, 0.2f, 0, 0.4f},
          {0, 0, 0.6f, 0.6f}}},
    };
    for (const FixedGlyph& c : cases) {
        SCOPED_TRACE(GlyphName(c.glyph));
        const StrokeGlyph& glyph = kStrokeGlyphs[c.glyph];
        // Equal counts are required before the loop pairs the segments by index. A mismatch ends
        // the whole test, so later glyphs are not compared.
        ASSERT_EQ(std::size_t{glyph.count}, c.segments.size());
        ASSERT_LE(glyph.first + glyph.count, kStrokeSegmentCount);
        for (std::size_t i = 0; i < c.segments.size(); ++i) {
            const StrokeSegment& got = kStrokeSegments[glyph.first + i];
            const StrokeSegment& want = c.segments[i];
            EXPECT_EQ(got.x1, want.x1) << "segment " << i;
            EXPECT_EQ(got.y1, want.y1) << "segment " << i;
            EXPECT_EQ(got.x2, want.x2) << "segment " << i;
            EXPECT_EQ(got.y2, want.y2) << "segment " << i;
        }
    }
}

// Bytes 0x20 to 0x81 map to byte - 32, as 0x41 gives 65 - 32 = 33. Outside that range only 0xB4
// has a glyph, and everything else falls back to glyph 0. The cases sit on both sides of each
// boundary.
TEST(StrokeFont, BytesMapToGlyphs) {
    struct Case {
        // Holds one byte only, so the codes above 255 need their own loop at the end.
        unsigned char byte;
        int glyph;
    };
    const Case cases[] = {
        {0x00, 0}, // control bytes draw as a space
        {0x0A, 0},
        {0x1F, 0},
        {0x20, 0},  // space
        {0x21, 1},  // first printable
        {0x41, 33}, // 'A'
        {0x7E, 94}, // last printable
        {0x7F, kStrokeGlyphDegree},
        {0x80, kStrokeGlyphPlusMinus},
        {0x81, kStrokeGlyphDiameter},
        {0x82, 0}, // first byte past the font
        {0xB3, 0},
        {0xB4, kStrokeGlyphDiameter}, // the diameter's own code
        {0xB5, 0},
        {0xFF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrokeGlyphIndex(c.byte), c.glyph) << "byte " << int(c.byte);
    // A 16-bit code above 255 is no byte taken modulo 256: it draws as the space.
    for (unsigned code : {0x0100u, 0x0141u, 0x01B4u, 0xA6B9u, 0xFFFFu})
        EXPECT_EQ(StrokeGlyphIndex(code), 0) << "code " << code;
}

TEST(StrokeFont, EveryByteMapsInsideTheFont) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int b = 0; b < 256; ++b) {
        const int g = StrokeGlyphIndex(static_cast<unsigned char>(b));
        EXPECT_GE(g, 0) << "byte " << b;
        EXPECT_LT(g, kStrokeGlyphCount) << "byte " << b;
    }
}

} // namespace
