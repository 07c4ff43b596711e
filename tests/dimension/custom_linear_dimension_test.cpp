// Custom linear dimensions (kind 15): chains drawn as the linear kinds draw them, with
// arrowheads only, decimal values, stored texts with a `*` and a symbol in front.
#include <gtest/gtest.h>

#include <string>

#include "dimension_fixture.h"

namespace {

using namespace dgntest;

// The default is the kind under test. DrawsAsALinearDimensionWithArrowheads passes 1 to get the
// plain linear picture to compare with.
DimensionSpec Horizontal(std::uint8_t kind = 15) {
    return HorizontalDimension(kind);
}

// The witness lines start 50 off their points and end 100 past the dimension line: 0 + 50 to 500 +
// 100. The text is 1000 / 100 = 10 master units, printed without the trailing zeros of accuracy
// 0x82. The order of the calls is part of what is checked.
TEST(CustomLinearDimension, DrawsAsALinearDimensionWithArrowheads) {
    const Calls expected{"DrawLine 101 0 50 0 600",
                         "DrawLine 101 0 500 1000 500",
                         "DrawPolyline 101 3 19,503 0,500 19,496",
                         "DrawPolyline 101 3 980,496 1000,500 980,503",
                         "DrawLine 101 1000 50 1000 600",
                         "Text \"10\" 0,507"};
    DimensionSpec s = Horizontal();
    DimensionRun r(100);
    EXPECT_EQ(r.Draw(s), expected);
    // Setting these bits must leave the picture of kind 15 as it was, so the same expected list is
    // used again. Draw clears the recorded calls first, which lets one run be reused.
    s.terminatorFlags = 2u << 3 | 2u << 6 | 0x7000 | 0x8000; // linear kinds' strokes, sign, stack
    EXPECT_EQ(r.Draw(s), expected);
    EXPECT_EQ(r.Draw(Horizontal(1)), expected);
}

// The points lie 1250 apart and a master unit is 100, so the value is 12.5. With the axis along -x
// a text starts at its far end, 1100 from the first point plus 10 for each character: "NOTE"
// starts at -1100 - 40 = -1140 and "12.5000" between "DIA " and "MM", 13 characters, at -1230.
TEST(CustomLinearDimension, Texts) {
    struct Case {
        const char* name;
        // Codes 0x88 and 0x82 print four and two decimals. Code 8 lacks the 0x80 bit and prints
        // none, so 12.5 becomes 12.
        std::uint8_t accuracy;
        // Bit 0x0010 keeps trailing zeros: 12.5 at accuracy 0x82 prints as 12.50 with it and 12.5
        // without.
        std::uint16_t flags;
        const char* stored;               // null: the value
        std::vector<std::uint8_t> symbol; // a symbol block's character
        std::string shown;
        std::string placed; // the Picture() line of a turned text, which starts w further on
    } const cases[] = {
        {"the value at the star, trimmed",
         0x88,
         0,
         "DIA *MM",
         {},
         "DIA 12.5MM",
         "Text \"DIA 12.5MM\" -1200,-500"},
        {"the value at the star, zeros kept",
         0x88,
         0x0010,
         "DIA *MM",
         {},
         "DIA 12.5000MM",
         "Text \"DIA 12.5000MM\" -1230,-500"},
        {"a text without a star", 0x88, 0, "NOTE", {}, "NOTE", "Text \"NOTE\" -1140,-500"},
        {"a fraction code is a whole number", 8, 0, nullptr, {}, "12", "Text \"12\" -1120,-492"},
        {"trailing zeros counted one fewer",
         0x82,
         0x0010,
         nullptr,
         {},
         "12.50",
         "Text \"12.50\" -1140,-492"},
        {"a symbol in front", 0x82, 0, nullptr, {'X'}, "X12.5", "Text \"X12.5\" -1150,-500"},
        {"a symbol of 0 adds nothing", 0x82, 0, nullptr, {0}, "12.5", "Text \"12.5\" -1140,-492"},
        {"a symbol before a stored text",
         0x82,
         0,
         "A*",
         {'X'},
         "XA12.5",
         "Text \"XA12.5\" -1160,-500"},
    };
    for (const auto& c : cases) {
        DimensionSpec s = Horizontal();
        s.rotation = {-2147483647, 0, 0, -2147483647}; // the axis along -x: turned texts
        // The first offset, 500, sets the line. The second, 1100, places the text along it,
        // measured from the first point.
        s.points = {PlainPoint(0, 0, 0, 500), PlainPoint(-1250, 0, 0, 1100)};
        s.accuracy = c.accuracy;
        s.flags = c.flags;
        // The text of a segment belongs to its end point, so the stored string goes on point 1.
        // Both the offset and the flag are set for it.
        if (c.stored) {
            s.points[1].stringOffset = s.AddString(c.stored);
            s.points[1].flags = kHasText;
        }
        // An empty vector means no symbol block at all, while {0} stores a block whose character
        // is 0; both must leave the value alone. The tolerance block comes first, so the search
        // has to step over it.
        if (!c.symbol.empty()) s.blocks = {ToleranceBlock(1, 1, 0, 0, 0), SymbolBlock(c.symbol[0])};
        DimensionRun r(100);
        r.Draw(s);
        const Calls begun = r.cb.CallsStartingWith("BeginText");
        // This has to stop the test, because begun[0] is read next.
        ASSERT_EQ(begun.size(), 1u) << c.name;
        // The string is compared as the callback received it, with the symbol and the value
        // already put in; the line after checks where its strokes start.
        EXPECT_EQ(begun[0], "BeginText 101 \"" + c.shown + "\" 0 10 0") << c.name;
        EXPECT_EQ(r.Texts(), Calls{c.placed}) << c.name;
    }
}

TEST(CustomLinearDimension, ChainsShareOneLine) {
    // The second dimension's line is the first one's: its h is the distance from point 1
    // to that line, and point 2's offset places its text from point 1.
    DimensionSpec s = Horizontal();
    // The line lies at y 500. Seen from point 1 at y 200 its height is 500 - 200 = 300, and
    // lengths are measured along x, giving 10 and 15 whatever the y values are.
    s.points = {PlainPoint(0, 0, 0, 500), PlainPoint(1000, 200, 0, 100),
                PlainPoint(2500, 100, 0, 200)};
    DimensionRun r(100);
    const Calls drawn = r.Draw(s);
    // Each segment makes six calls: witness line, dimension line, two arrowheads, witness line,
    // text. Index 6 therefore opens the second segment.
    ASSERT_EQ(drawn.size(), 12u);
    EXPECT_EQ(drawn[5], "Text \"10\" 100,507");
    // The second segment draws the witness line at point 1 again, from 200 + 50 up to 500 + 100.
    EXPECT_EQ(drawn[6], "DrawLine 101 1000 250 1000 600");
    EXPECT_EQ(drawn[7], "DrawLine 101 1000 500 2500 500");
    EXPECT_EQ(drawn[10], "DrawLine 101 2500 150 2500 600");
    // The text starts at point 1 plus the offset of point 2: 1000 + 200.
    EXPECT_EQ(drawn[11], "Text \"15\" 1200,507");
}

TEST(CustomLinearDimension, OutsideTerminatorsAndTheLineBetween) {
    DimensionSpec s = Horizontal();
    s.accuracy = 0x80; // 10.00000000: 10 characters of 100 do not fit with two leaders
    s.textWidth = 100;
    DimensionRun r(100);
    Calls drawn = r.Draw(s);
    // In place of the single line come two strokes, each as long as the minimum leader of 50,
    // pointing away from the points. The arrowheads are turned round, with their tails at -19 and
    // 1019 instead of 19 and 981 or so.
    ASSERT_EQ(drawn.size(), 7u);
    EXPECT_EQ(drawn[1], "DrawLine 101 0 500 -50 500");
    EXPECT_EQ(drawn[2], "DrawLine 101 1000 500 1050 500");
    EXPECT_EQ(drawn[3], "DrawPolyline 101 3 -19,496 0,500 -19,503");
    EXPECT_EQ(drawn[4], "DrawPolyline 101 3 1019,503 1000,500 1019,496");
    // Bit 0x0001 adds the line between the points. It comes after the arrowheads, so the second
    // witness line and the text each move on by one.
    s.flags = 0x0001;
    drawn = r.Draw(s);
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_EQ(drawn[5], "DrawLine 101 0 500 1000 500");
}

TEST(CustomLinearDimension, NegativeOffsetPutsTheLineBelow) {
    // As the linear kinds do: the line at h below the points, not at h + 2 extensions.
    DimensionSpec s = Horizontal();
    // A negative offset mirrors the witness lines as well: they run from -50 to -500 - 100 = -600.
    s.points[0].offset = -500;
    DimensionRun r(100);
    const Calls drawn = r.Draw(s);
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[0], "DrawLine 101 0 -50 0 -600");
    EXPECT_EQ(drawn[1], "DrawLine 101 0 -500 1000 -500");
    EXPECT_EQ(drawn[4], "DrawLine 101 1000 -50 1000 -600");
}

// The count is still six because the missing second witness line is made up for by the underline.
// The text rises by the lift, from 507 to 527, and the underline is two characters of 10 long.
TEST(CustomLinearDimension, WitnessFlagUnderlineAndTextColour) {
    DimensionSpec s = Horizontal();
    s.points[1].flags = kNoWitness;
    s.flags2 = 0x0004;
    s.textLift = 20;
    s.textFlags = 0x0020;
    s.textColor = 3;
    DimensionRun r(100);
    const Calls drawn = r.Draw(s);
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[3], "DrawPolyline 101 3 980,496 1000,500 980,503"); // no second witness
    EXPECT_EQ(drawn[4], "Text \"10\" 0,527");
    EXPECT_EQ(drawn[5], "DrawLine 101 0 510 20 510");
    // Text colour 3 is set for the text, then the line colour is put back so that what follows is
    // not drawn in it.
    EXPECT_EQ(r.cb.CallsStartingWith("SetLineColor"),
              (Calls{"SetLineColor 101 0x000000FF", "SetLineColor 101 0x00FFFFFF"}));
}

// A chain of this kind is drawn segment by segment. An unresolved point ends it with result 1, and
// the segments before that point stay drawn, hence one text in the last case. Fewer than two
// points make no segment and give 0.
TEST(CustomLinearDimension, ShortAndUnresolvedChains) {
    struct Case {
        const char* name;
        std::vector<DimPoint> points;
        int result;
        std::size_t texts;
    } const cases[] = {
        {"no point", {}, 0, 0},
        {"one point", {PlainPoint(0, 0, 0, 500)}, 0, 0},
        {"a zero-length segment is drawn like any other",
         {PlainPoint(0, 0, 0, 500), PlainPoint(0, 0), PlainPoint(1000, 0)},
         0,
         2},
        {"unresolved at once", {AssocPoint(9, 7), PlainPoint(1000, 0)}, 1, 0},
        {"unresolved after a segment",
         {PlainPoint(0, 0, 0, 500), PlainPoint(1000, 0), AssocPoint(9, 7)},
         1,
         1},
    };
    for (const auto& c : cases) {
        DimensionSpec s = Horizontal();
        s.points = c.points;
        // A fresh run for each case keeps the queue and the recorded calls of one case out of the
        // next.
        DimensionRun r(100);
        EXPECT_EQ(r.Dispatch(Dimension(s)), c.result) << c.name;
        EXPECT_EQ(r.Texts().size(), c.texts) << c.name;
        EXPECT_EQ(r.parser.DeferredDimension(0), nullptr) << c.name; // never queued
    }
}

} // namespace
