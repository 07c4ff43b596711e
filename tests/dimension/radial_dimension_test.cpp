// Radial dimensions (kinds 11, 12, 17 and 18): the leaders and arrowheads of each kind,
// the radius and diameter texts, the diameter symbol and its replacements, turned texts and
// points relative to the centre.
#include <gtest/gtest.h>

#include <string>

#include "dimension_fixture.h"

namespace {

using namespace dgntest;

// A circle of radius 1000 about the origin, at 1000 UORs per master unit, the text point
// at (2000, 0) outside it; accuracy 0x88 ("%1.4f").
DimensionSpec Circle(std::uint8_t kind) {
    DimensionSpec s;
    s.kind = kind;
    s.points = {PlainPoint(0, 0), PlainPoint(1000, 0), PlainPoint(2000, 0)};
    s.textWidth = s.textHeight = 100;
    s.terminatorSize = 100;
    s.accuracy = 0x88;
    return s;
}

TEST(RadialDimension, LeadersAndArrowheadsOfEachKind) {
    const char* const inward = "DrawPolyline 101 3 1098,19 1000,0 1098,-19";
    const char* const outward = "DrawPolyline 101 3 901,-19 1000,0 901,19";
    struct Case {
        const char* name;
        std::uint8_t kind;
        Point2 textPoint;
        Calls drawn;
    } const cases[] = {
        // From the circle to the text point, the tip on the circle pointing at the centre;
        // the text ends at the text point.
        {"radius", 11, {2000, 0}, {"DrawLine 101 1000 0 2000 0", inward, "Text \"R1\" 1800,0"}},
        // The diameter symbol first, the value after it, ending at the text point.
        {"diameter",
         12,
         {2000, 0},
         {"DrawLine 101 1000 0 2000 0", inward, "Text \"\xB4\" 1800,40", "Text \"2\" 1905,75"}},
        // From the centre on to a text point outside the circle, the tip pointing outwards.
        {"radius from the centre",
         17,
         {2000, 0},
         {"DrawLine 101 0 0 2000 0", outward, "Text \"R1\" 1800,0"}},
        // Only to the circle for a text point inside it.
        {"radius from the centre, text inside",
         17,
         {500, 0},
         {"DrawLine 101 0 0 1000 0", outward, "Text \"R1\" 300,0"}},
        // One line across the circle, both tips pointing outwards.
        {"diameter across",
         18,
         {2000, 0},
         {"DrawLine 101 -1000 0 2000 0", outward, "DrawPolyline 101 3 -901,19 -1000,0 -901,-19",
          "Text \"2\" 1905,75"}},
        // A text point left of the centre turns the text: it starts at the text point.
        {"radius, turned",
         11,
         {-2000, 0},
         {"DrawLine 101 -1000 0 -2000 0", "DrawPolyline 101 3 -1098,-19 -1000,0 -1098,19",
          "Text \"R1\" -2000,0"}},
        {"diameter, turned",
         12,
         {-2000, 0},
         {"DrawLine 101 -1000 0 -2000 0", "DrawPolyline 101 3 -1098,-19 -1000,0 -1098,19",
          "Text \"\xB4\" -2000,40", "Text \"2\" -1894,75"}},
    };
    for (const auto& c : cases) {
        DimensionSpec s = Circle(c.kind);
        s.points[2] = PlainPoint(c.textPoint.x, c.textPoint.y);
        DimensionRun r(1000);
        EXPECT_EQ(r.Draw(s), c.drawn) << c.name;
    }
}

TEST(RadialDimension, Texts) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint16_t flags;
        double scale;
        const char* stored; // kind 12's text on point 0
        std::string shown;
        std::string placed; // where the text starts: w before the text point
    } const cases[] = {
        {"radius, trimmed", 11, 0, 1, nullptr, "R1", "Text \"R1\" 1800,0"},
        // Zeros kept: the width counts the number's six characters, not the R.
        {"radius, zeros kept", 11, 0x0010, 1, nullptr, "R1.0000", "Text \"R1.0000\" 1400,0"},
        {"the scale doubles", 17, 0, 2, nullptr, "R2", "Text \"R2\" 1800,0"},
        {"diameter across, zeros kept", 18, 0x0010, 1, nullptr, "2.0000",
         "Text \"2.0000\" 1405,75"},
        {"an override with the value at its star", 12, 0, 1, "D=* MM", "D=2 MM",
         "Text \"D=2 MM\" 1400,0"},
        {"an override without a star", 12, 0x0010, 1, "SEE NOTE", "SEE NOTE",
         "Text \"SEE NOTE\" 1275,80"},
    };
    for (const auto& c : cases) {
        DimensionSpec s = Circle(c.kind);
        s.flags = c.flags;
        s.scale = c.scale;
        if (c.stored) {
            s.points[0].stringOffset = s.AddString(c.stored);
            s.points[0].flags = 0x0100;
        }
        DimensionRun r(1000);
        r.Draw(s);
        const Calls texts = r.Texts();
        ASSERT_FALSE(texts.empty()) << c.name;
        EXPECT_EQ(texts.back(), c.placed) << c.name;
        EXPECT_EQ(r.cb.CallsStartingWith("BeginText").back(),
                  "BeginText 101 \"" + c.shown + "\" 0 100 0")
            << c.name;
    }
}

TEST(RadialDimension, DiameterSymbolBlocks) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> blocks;
        std::string symbol; // BeginText of the symbol
    } const cases[] = {
        {"the diameter glyph in font 1000", {}, "BeginText 101 \"\xB4\" 0 100 0"},
        {"a symbol block's character", {SymbolBlock('D')}, "BeginText 101 \"D\" 0 100 0"},
        {"a symbol block of 0 keeps the glyph", {SymbolBlock(0)}, "BeginText 101 \"\xB4\" 0 100 0"},
        {"a symbol font block's character",
         {SymbolBlock('D'), SymbolFontBlock('Q', 3)},
         "BeginText 101 \"Q\" 0 100 0"},
        {"a symbol font block of 0 draws nothing in the glyph's place",
         {SymbolFontBlock(0, 3)},
         "BeginText 101 \"\" 0 100 0"},
    };
    for (const auto& c : cases) {
        DimensionSpec s = Circle(12);
        s.blocks = c.blocks;
        DimensionRun r(1000);
        r.Draw(s);
        const Calls begun = r.cb.CallsStartingWith("BeginText");
        ASSERT_EQ(begun.size(), 2u) << c.name;
        EXPECT_EQ(begun[0], c.symbol) << c.name;
        EXPECT_EQ(begun[1], "BeginText 101 \"2\" 0 100 0") << c.name;
    }
}

TEST(RadialDimension, PointsRelativeToTheCentre) {
    // Point 1 at (10, 0) and point 2 at (30, 0), both marked relative, about (100, 100).
    DimensionSpec s = Circle(11);
    s.points = {PlainPoint(100, 100), PlainPoint(10, 0), PlainPoint(30, 0)};
    s.points[1].flags = 0x0002;
    s.points[2].flags = 0x0004;
    s.textWidth = 1;
    DimensionRun r(1);
    const Calls drawn = r.Draw(s);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], "DrawLine 101 110 100 130 100");
    EXPECT_EQ(r.cb.CallsStartingWith("BeginText"), Calls{"BeginText 101 \"R10\" 0 100 0"});
}

TEST(RadialDimension, TooFewOrUnresolvedPointsDrawNothing) {
    struct Case {
        const char* name;
        std::vector<DimPoint> points;
        int result;
    } const cases[] = {
        {"two points", {PlainPoint(0, 0), PlainPoint(1000, 0)}, 0},
        {"the centre unresolved", {AssocPoint(9, 7), PlainPoint(1000, 0), PlainPoint(0, 0)}, 1},
        {"the text point unresolved", {PlainPoint(0, 0), PlainPoint(1000, 0), AssocPoint(9, 7)}, 1},
    };
    for (std::uint8_t kind : {11, 12, 17, 18}) {
        for (const auto& c : cases) {
            DimensionSpec s = Circle(kind);
            s.points = c.points;
            DimensionRun r(1000);
            EXPECT_EQ(r.Dispatch(Dimension(s)), c.result) << c.name;
            EXPECT_TRUE(r.Picture().empty()) << c.name;
            EXPECT_EQ(r.parser.DeferredDimension(0), nullptr) << c.name;
        }
    }
}

} // namespace
