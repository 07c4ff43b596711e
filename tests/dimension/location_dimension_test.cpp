// Location dimensions (kinds 3 and 4, and linear elements marked as stacked): every point
// measured from point 0, on one dimension line or stacked, with their texts.
#include <gtest/gtest.h>

#include <string>

#include "dimension_fixture.h"

namespace {

using namespace dgntest;

// A worked example: points (0, 0), (100, 0) and (250, 0), the line 50
// above point 0, witness offset 10, extension 20.
DimensionSpec ThreePoints(std::uint8_t kind) {
    DimensionSpec s;
    s.kind = kind;
    s.points = {PlainPoint(0, 0, 0, 50), PlainPoint(100, 0), PlainPoint(250, 0)};
    // Witness lines begin 10 above their point and run 20 past the dimension line: with the line
    // at 50 they go from y = 10 to y = 70. StackSpacing filters on this 10, so the two must change
    // together.
    s.witnessOffset = 10;
    s.witnessExtension = 20;
    s.textWidth = 10;
    s.textHeight = 10;
    s.minLeader = 5;
    s.terminatorSize = 8;
    s.stackOffset = 30;
    return s;
}

// Each dimension gives six calls in a fixed order: witness line at point 0, dimension line, two
// arrowheads, witness line at the far point, text. The tests below that index into the drawn calls
// rely on this order, the second dimension starting at index 6.
TEST(LocationDimension, SingleLocationExample) {
    // Both dimensions on y = 50, from point 0; the witness line at point 0 twice; the
    // second text placed from point 1 along x.
    DimensionRun r;
    EXPECT_EQ(r.Draw(ThreePoints(3)),
              (Calls{"DrawLine 101 0 10 0 70", "DrawLine 101 0 50 100 50",
                     "DrawPolyline 101 3 7,51 0,50 7,48", "DrawPolyline 101 3 92,48 100,50 92,51",
                     "DrawLine 101 100 10 100 70", "Text \"100\" 0,57", "DrawLine 101 0 10 0 70",
                     "DrawLine 101 0 50 250 50", "DrawPolyline 101 3 7,51 0,50 7,48",
                     "DrawPolyline 101 3 242,48 250,50 242,51", "DrawLine 101 250 10 250 70",
                     "Text \"250\" 100,57"}));
}

TEST(LocationDimension, StackedLocationExample) {
    // The second dimension line one stack offset further out, at y = 80; texts from point 0.
    DimensionRun r;
    const Calls drawn = r.Draw(ThreePoints(4));
    // Two dimensions of six calls each; the assertion stops the test before an index could run
    // past the end.
    ASSERT_EQ(drawn.size(), 12u);
    EXPECT_EQ(drawn[1], "DrawLine 101 0 50 100 50");
    // The witness lines grow with the stack: 80 + 20 = 100, while the first dimension's still end
    // at 70.
    EXPECT_EQ(drawn[6], "DrawLine 101 0 10 0 100");
    EXPECT_EQ(drawn[7], "DrawLine 101 0 80 250 80");
    EXPECT_EQ(drawn[10], "DrawLine 101 250 10 250 100");
    EXPECT_EQ(drawn[11], "Text \"250\" 0,87");
}

TEST(LocationDimension, StackSpacing) {
    struct Case {
        const char* name;
        std::int32_t stackOffset;
        std::int32_t minLeader;
        std::int32_t h;
        Calls lines; // the dimension lines
    } const cases[] = {
        {"the stack offset", 30, 5, 50, {"DrawLine 101 0 50 100 50", "DrawLine 101 0 80 250 80"}},
        {"the minimum leader when the stack offset is 0",
         0,
         40,
         50,
         {"DrawLine 101 0 50 100 50", "DrawLine 101 0 90 250 90"}},
        // Below the points the stack steps further down, not back over them.
        {"below the points",
         30,
         5,
         -50,
         {"DrawLine 101 0 -50 100 -50", "DrawLine 101 0 -80 250 -80"}},
    };
    for (const auto& c : cases) {
        DimensionSpec s = ThreePoints(4);
        s.stackOffset = c.stackOffset;
        s.minLeader = c.minLeader;
        s.points[0].offset = c.h;
        // A minimum leader of 40 takes 80 of the 100 units to point 1, so the text must be narrow.
        // Placed outside, the dimension line would be split in two and run away from the points.
        s.textWidth = 1; // every value fits inside
        DimensionRun r;
        Calls lines;
        // Keeps the lines that start at x = 0 and drops the witness lines at point 0, which start
        // at y = 10 or, below the points, at y = -10. The far witness lines start at x = 100 or
        // 250 and fail the prefix.
        for (const auto& call : r.Draw(s))
            if (call.rfind("DrawLine 101 0 ", 0) == 0 && call.find(" 0 10 ") == std::string::npos &&
                call.find(" 0 -10 ") == std::string::npos)
                lines.push_back(call);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// The same accuracy byte reads differently by kind: 4 turns 2.375 into "2 3/8" when stacked but
// into "2" on a single line.
TEST(LocationDimension, Texts) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint8_t accuracy;
        std::uint16_t flags;
        double uorPerMaster;
        std::int32_t length;
        std::string shown;
    } const cases[] = {
        {"stacked: eighths, in digits for the built-in font", 4, 4, 0, 1000, 2375, "2 3/8"},
        {"stacked: accuracy 1 is a whole number", 4, 1, 0, 1000, 2375, "2"},
        {"stacked: the alternate accuracy is decimal", 4, 4, 0x0020, 1000, 2375, "2"},
        {"single: never a fraction", 3, 4, 0, 1000, 2375, "2"},
        {"single: decimals, trimmed", 3, 0x82, 0, 1000, 2500, "2.5"},
        {"single: trailing zeros kept", 3, 0x82, 0x0010, 1000, 2500, "2.50"},
    };
    for (const auto& c : cases) {
        DimensionSpec s = ThreePoints(c.kind);
        // One dimension is left, so exactly one text is begun.
        s.points.pop_back();
        s.points[1] = PlainPoint(c.length, 0);
        s.accuracy = c.accuracy;
        s.flags = c.flags;
        // The value is the length over the units per master unit, 2375 / 1000 = 2.375. Tests that
        // give no scale show the length itself, 100 as "100".
        DimensionRun r(c.uorPerMaster);
        r.Draw(s);
        const Calls begun = r.cb.CallsStartingWith("BeginText");
        ASSERT_EQ(begun.size(), 1u) << c.name;
        EXPECT_EQ(begun[0], "BeginText 101 \"" + c.shown + "\" 0 10 0") << c.name;
    }
}

TEST(LocationDimension, StoredTextAndWitnessFlagBelongToTheirPointsDimension) {
    // Point 2's text and flag bit 4 act on the dimension from point 0 to point 2 only; a
    // stored text is shown as it stands, without a value at its `*`.
    DimensionSpec s = ThreePoints(3);
    s.points[2].stringOffset = s.AddString("TO *");
    s.points[2].flags = kHasText | kNoWitness;
    DimensionRun r;
    const Calls drawn = r.Draw(s);
    // One call fewer than the usual twelve: the witness line at x = 250 is gone, so the text moves
    // up from index 11 to 10.
    ASSERT_EQ(drawn.size(), 11u);
    EXPECT_EQ(drawn[4], "DrawLine 101 100 10 100 70");
    EXPECT_EQ(drawn[5], "Text \"100\" 0,57");
    EXPECT_EQ(drawn[9], "DrawPolyline 101 3 242,48 250,50 242,51");
    // Only the text and its x are compared; the height is left open.
    EXPECT_EQ(drawn[10].rfind("Text \"TO *\" 100,", 0), 0u) << drawn[10];
}

TEST(LocationDimension, TerminatorsAreAlwaysArrowheadsAndGoOutsideWhenShort) {
    DimensionSpec s = ThreePoints(3);
    s.points.pop_back();
    s.terminatorFlags = 2u << 3 | 2u << 6; // strokes for a linear dimension; not read here
    s.minLeader = 60;                      // 20 + 2 x 60 > 100: outside
    DimensionRun r;
    const Calls drawn = r.Draw(s);
    // One call more than inside, because the dimension line becomes two pieces, each one minimum
    // leader long: 0 to -60 and 100 to 160.
    ASSERT_EQ(drawn.size(), 7u);
    EXPECT_EQ(drawn[1], "DrawLine 101 0 50 -60 50");
    EXPECT_EQ(drawn[2], "DrawLine 101 100 50 160 50");
    // The wings lie outside the measured span, at x = -7 and 107, where the inside arrowheads have
    // them at 7 and 92.
    EXPECT_EQ(drawn[3], "DrawPolyline 101 3 -7,48 0,50 -7,51");
    EXPECT_EQ(drawn[4], "DrawPolyline 101 3 107,51 100,50 107,48");
}

TEST(LocationDimension, AStackedLinearElementIsDrawnAsKindFour) {
    DimensionSpec stacked = ThreePoints(4);
    DimensionSpec linear = ThreePoints(1);
    // This bit marks a linear element as stacked; the loop-free comparison below covers kinds 1
    // and 2 with the same bit set.
    linear.terminatorFlags = 0x8000;
    DimensionRun r;
    const Calls expected = r.Draw(stacked);
    EXPECT_EQ(r.Draw(linear), expected);
    linear.kind = 2;
    EXPECT_EQ(r.Draw(linear), expected);
}

// Points are taken in order and the first unresolved one ends the element with result 1. What was
// drawn before it stays: with point 2 unresolved, the text for point 1 appears, but point 3 gets
// none although it is resolved.
TEST(LocationDimension, UnresolvedPointsEndTheElementWithoutQueueing) {
    struct Case {
        const char* name;
        std::vector<DimPoint> points;
        int result;
        std::size_t texts;
    } const cases[] = {
        {"only point 0", {PlainPoint(0, 0, 0, 50)}, 0, 0},
        {"point 0 unresolved", {AssocPoint(9, 7), PlainPoint(100, 0)}, 1, 0},
        {"a later point unresolved",
         {PlainPoint(0, 0, 0, 50), PlainPoint(100, 0), AssocPoint(9, 7), PlainPoint(300, 0)},
         1,
         1},
    };
    for (std::uint8_t kind : {3, 4}) {
        for (const auto& c : cases) {
            DimensionSpec s = ThreePoints(kind);
            s.points = c.points;
            DimensionRun r;
            EXPECT_EQ(r.Dispatch(Dimension(s)), c.result) << c.name;
            EXPECT_EQ(r.Texts().size(), c.texts) << c.name;
            // Nothing is left waiting for a later retry, even when the result is 1.
            EXPECT_EQ(r.parser.DeferredDimension(0), nullptr) << c.name;
        }
    }
}

TEST(LocationDimension, UnderlineAndTextColour) {
    DimensionSpec s = ThreePoints(3);
    s.points.pop_back();
    s.flags2 = 0x0004;
    s.textLift = 4;
    s.textFlags = 0x0020;
    s.textColor = 3;
    DimensionRun r;
    const Calls drawn = r.Draw(s);
    // Half the lift of 4 puts the underline at 50 + 2 = 52; three characters of width 10 make it
    // 30 long.
    EXPECT_EQ(drawn.back(), "DrawLine 101 0 52 30 52"); // half the lift up, the text long
    const Calls colours = r.cb.CallsStartingWith("Set");
    // The text's colour is set for both line and fill, then both return to the element's colour,
    // so the text's colour does not carry over to what is drawn next.
    EXPECT_EQ(colours, (Calls{"SetFillColor 101 0x00FFFFFF", "SetLineColor 101 0x000000FF",
                              "SetFillColor 101 0x000000FF", "SetLineStyle 101 0",
                              "SetLineColor 101 0x00FFFFFF", "SetFillColor 101 0x00FFFFFF"}));
}

} // namespace
