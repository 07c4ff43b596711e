// The kinds that mark points: single-point texts on a leader (kind 16), centre marks
// (kind 19) and notes (kind 53) with their shoulders, frames, justification and text
// matrices from the design's views; and their waiting for points read later.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dimension_fixture.h"
#include "pass_run.h"

namespace {

using namespace dgntest;

// Point 0 at (5000, 3000) with a leader of 1000 and the text "IIII" (each I a stroke from
// its origin up), width 100, lift 50.
DimensionSpec SinglePoint() {
    DimensionSpec s;
    s.kind = 16;
    s.points = {PlainPoint(5000, 3000, 0, 1000)};
    s.points[0].stringOffset = s.AddString("IIII");
    s.textWidth = s.textHeight = 100;
    s.textLift = 50;
    return s;
}

TEST(SinglePointDimension, TheTextCoversTheFarEndOfTheLeader) {
    const std::int32_t one = 2147483647;
    struct Case {
        const char* name;
        std::array<std::int32_t, 4> rotation;
        Calls drawn;
    } const cases[] = {
        {"unrotated",
         {one, 0, 0, one},
         {"Text \"IIII\" 5600,3050", "DrawLine 101 6000 3000 5000 3000"}},
        // The axis along -x turns the text back: it still reads left to right over the
        // 400 units of the leader farthest from the point.
        {"the axis pointing left",
         {-one, 0, 0, -one},
         {"Text \"IIII\" 4000,3050", "DrawLine 101 4000 3000 5000 3000"}},
        // Up the y axis the text is turned a quarter and runs upwards.
        {"the axis pointing up",
         {0, -one, one, 0},
         {"Text \"IIII\" 4950,3600", "DrawLine 101 5000 4000 5000 3000"}},
    };
    for (const auto& c : cases) {
        DimensionSpec s = SinglePoint();
        s.rotation = c.rotation;
        DimensionRun r;
        EXPECT_EQ(r.Draw(s), c.drawn) << c.name;
    }
}

TEST(SinglePointDimension, WithoutATextNothingIsDrawn) {
    DimensionSpec s = SinglePoint();
    s.points[0].stringOffset = -1;
    DimensionRun r;
    EXPECT_EQ(r.Dispatch(Dimension(s)), 0);
    EXPECT_TRUE(r.Picture().empty());
    // A text offset past the string area is an empty text, on its leader.
    s.points[0].stringOffset = 200;
    EXPECT_EQ(r.Draw(s), (Calls{"Text \"\"", "DrawLine 101 6000 3000 5000 3000"}));
}

TEST(SinglePointDimension, TextColour) {
    DimensionSpec s = SinglePoint();
    s.textFlags = 0x0020;
    s.textColor = 3;
    DimensionRun r;
    r.Draw(s);
    EXPECT_EQ(r.cb.CallsStartingWith("SetLineColor"),
              (Calls{"SetLineColor 101 0x00FFFFFF", "SetLineColor 101 0x000000FF",
                     "SetLineColor 101 0x00FFFFFF"}));
}

TEST(CenterMark, Example) {
    DimensionSpec s;
    s.kind = 19;
    s.points = {PlainPoint(1000, 2000)};
    s.centerMarkSize = 500;
    DimensionRun r;
    EXPECT_EQ(r.Draw(s),
              (Calls{"DrawLine 101 500 2000 1500 2000", "DrawLine 101 1000 2500 1000 1500"}));
    EXPECT_TRUE(r.cb.CallsStartingWith("SetLine").empty()); // no colour or style of its own

    s.points = {AssocPoint(9, 7)};
    r.cb.ClearCalls();
    EXPECT_EQ(r.Dispatch(Dimension(s)), 1);
    EXPECT_TRUE(r.Picture().empty());
    s.points.clear();
    EXPECT_EQ(r.Dispatch(Dimension(s)), 0);
    EXPECT_TRUE(r.Picture().empty());
}

// A note from `from` to `to` whose last point has the text; width and height 100, lift 20,
// margin 30, minimum leader 40, terminator size 50.
DimensionSpec Note(Point2 from, Point2 to, const std::string& text) {
    DimensionSpec s;
    s.kind = 53;
    s.points = {PlainPoint(from.x, from.y), PlainPoint(to.x, to.y)};
    s.points[1].stringOffset = s.AddString(text);
    s.points[1].flags = kHasText;
    s.textWidth = s.textHeight = 100;
    s.textLift = 20;
    s.textMargin = 30;
    s.minLeader = 40;
    s.terminatorSize = 50;
    return s;
}

TEST(NoteDimension, Placements) {
    struct Case {
        const char* name;
        Point2 from, to;
        std::uint16_t flags;
        std::uint16_t pointFlags; // justification of the text's point
        Calls drawn;
    } const cases[] = {
        // An arrowhead at point 0 with its wings along the first segment, the leader, and
        // the text one lift above the point, left-justified from the leader's start.
        {"left-justified",
         {0, 0},
         {1000, 500},
         0,
         kHasText,
         {"DrawPolyline 101 3 39,30 0,0 48,13", "DrawLine 101 0 0 1000 500", "Text \"I\" 0,520"}},
        {"centred between the segment's ends",
         {0, 0},
         {1000, 500},
         0,
         kHasText | 2u << 6,
         {"DrawPolyline 101 3 39,30 0,0 48,13", "DrawLine 101 0 0 1000 500", "Text \"I\" 450,520"}},
        {"right-justified at its end",
         {0, 0},
         {1000, 500},
         0,
         kHasText | 3u << 6,
         {"DrawPolyline 101 3 39,30 0,0 48,13", "DrawLine 101 0 0 1000 500", "Text \"I\" 900,520"}},
        // A shoulder of two minimum leaders, the text a margin after it, centred on the
        // point's height.
        {"a shoulder to the right",
         {0, 0},
         {1000, 0},
         0x0400,
         kHasText,
         {"DrawPolyline 101 3 49,9 0,0 49,-9", "DrawLine 101 0 0 1000 0",
          "DrawLine 101 1000 0 1080 0", "Text \"I\" 1110,-50"}},
        // Leftwards the text ends 2 x 40 + 30 before the point.
        {"a shoulder to the left",
         {1000, 0},
         {0, 0},
         0x0400,
         kHasText,
         {"DrawPolyline 101 3 950,-9 1000,0 950,9", "DrawLine 101 1000 0 0 0",
          "DrawLine 101 0 0 -80 0", "Text \"I\" -210,-50"}},
        // Beside the point and framed: the frame a margin beyond half the text height.
        {"beside, framed",
         {0, 0},
         {1000, 0},
         0x0202,
         kHasText,
         {"DrawPolyline 101 3 49,9 0,0 49,-9", "DrawLine 101 0 0 1000 0",
          "DrawLine 101 1000 -80 1000 80", "DrawLine 101 1000 80 1100 80",
          "DrawLine 101 1100 80 1100 -80", "DrawLine 101 1100 -80 1000 -80",
          "Text \"I\" 1000,-50"}},
        // Arriving from the right, text and frame end at the point.
        {"beside, framed, from the right",
         {1000, 0},
         {0, 0},
         0x0202,
         kHasText,
         {"DrawPolyline 101 3 950,-9 1000,0 950,9", "DrawLine 101 1000 0 0 0",
          "DrawLine 101 -100 -80 -100 80", "DrawLine 101 -100 80 0 80", "DrawLine 101 0 80 0 -80",
          "DrawLine 101 0 -80 -100 -80", "Text \"I\" -100,-50"}},
        {"a string offset without flag bit 8 shows no text",
         {0, 0},
         {1000, 0},
         0,
         0,
         {"DrawPolyline 101 3 49,9 0,0 49,-9", "DrawLine 101 0 0 1000 0"}},
    };
    for (const auto& c : cases) {
        DimensionSpec s = Note(c.from, c.to, "I");
        s.flags = c.flags;
        s.points[1].flags = c.pointFlags;
        DimensionRun r;
        EXPECT_EQ(r.Draw(s), c.drawn) << c.name;
    }
}

TEST(NoteDimension, ChainsOfSeveralPointsTakeTheFirstSegmentsSide) {
    // One arrowhead at point 0; every later point with a text puts it on the side of the
    // first segment (here to the right), whatever its own segment does.
    DimensionSpec s = Note({0, 0}, {1000, 0}, "I");
    s.flags = 0x0400;
    s.points.push_back(PlainPoint(500, 500));
    s.points[2].stringOffset = s.AddString("I");
    s.points[2].flags = kHasText;
    DimensionRun r;
    EXPECT_EQ(r.Draw(s), (Calls{"DrawPolyline 101 3 49,9 0,0 49,-9", "DrawLine 101 0 0 1000 0",
                                "DrawLine 101 1000 0 1080 0", "Text \"I\" 1110,-50",
                                "DrawLine 101 1000 0 500 500", "DrawLine 101 500 500 580 500",
                                "Text \"I\" 610,450"}));
}

TEST(NoteDimension, TheTextMatrixComesFromTheView) {
    // A leader at -30 degrees in an unrotated view: the text is turned by +30 degrees (the
    // angle of the absolute differences), so an I's stroke leans left.
    struct Case {
        const char* name;
        std::array<double, 9> view;
        int viewCount;
        std::uint8_t viewNumber;
        std::uint16_t properties;
        std::string stroke;
    } const cases[] = {
        {"from the view", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, 0, 0, "DrawLine 101 0 -557 -49 -470"},
        {"property bit 12 keeps M",
         {1, 0, 0, 0, 1, 0, 0, 0, 1},
         1,
         0,
         0x1000,
         "DrawLine 101 0 -557 0 -457"},
        {"a view number past the list keeps M",
         {1, 0, 0, 0, 1, 0, 0, 0, 1},
         1,
         1,
         0,
         "DrawLine 101 0 -557 0 -457"},
        {"no views keep M", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, 0, 0, "DrawLine 101 0 -557 0 -457"},
        {"a singular view keeps M",
         {1, 0, 0, 2, 0, 0, 0, 0, 1},
         1,
         0,
         0,
         "DrawLine 101 0 -557 0 -457"},
        // A view turned a quarter: the leader runs at -60 degrees there, the text turns
        // by 60 degrees in it and back by the view's turn.
        {"a turned view", {0, -1, 0, 1, 0, 0, 0, 0, 1}, 1, 0, 0, "DrawLine 101 0 -557 49 -470"},
    };
    for (const auto& c : cases) {
        DimensionSpec s = Note({0, 0}, {1000, -577}, "I");
        s.viewNumber = c.viewNumber;
        DimensionRun r;
        for (int i = 0; i < c.viewCount; ++i)
            r.parser.AddView("V", c.view.data());
        r.Dispatch(Dimension(s).PropertyBits(c.properties));
        const Calls strokes = r.cb.CallsStartingWith("DrawLine");
        ASSERT_EQ(strokes.size(), 2u) << c.name;
        EXPECT_EQ(strokes[1], c.stroke) << c.name;
    }
}

TEST(NoteDimension, TheLineStyleIsSentAgainAfterEachText) {
    DimensionSpec s = Note({0, 0}, {1000, 0}, "I");
    s.points.push_back(PlainPoint(2000, 0));
    s.points[2].stringOffset = 0;
    s.points[2].flags = kHasText;
    DimensionRun r;
    r.Dispatch(Dimension(s).Symbology(0, 0, 2));
    Calls styles;
    for (const auto& call : r.cb.Calls())
        if (call.rfind("SetLineStyle", 0) == 0 || call.rfind("DrawLine 101 1000 0 2000", 0) == 0)
            styles.push_back(call);
    // The element's (dashed) style, solid text, and dashed again for the next leader.
    EXPECT_EQ(styles,
              (Calls{"SetLineStyle 101 1", "SetLineStyle 101 0", "SetLineStyle 101 1",
                     "DrawLine 101 1000 0 2000 0", "SetLineStyle 101 0", "SetLineStyle 101 1"}));
}

TEST(NoteDimension, TooFewPointsDrawNothing) {
    for (const std::size_t n : {0u, 1u}) {
        DimensionSpec s = Note({0, 0}, {1000, 0}, "I");
        s.points.resize(n);
        DimensionRun r;
        EXPECT_EQ(r.Dispatch(Dimension(s)), 0) << n;
        EXPECT_TRUE(r.Picture().empty()) << n;
        EXPECT_EQ(r.parser.DeferredDimension(0), nullptr) << n;
    }
}

TEST(PointDimensions, WaitForTheirTargetsAndAreDrawnOnce) {
    // A note whose last point is a vertex of a line read after it, and a single-point text
    // on that line's start: both are drawn at the end of the pass, once each.
    DimensionSpec note = Note({0, 0}, {0, 0}, "N");
    note.points[1] = AssocPoint(7, 1, 1);
    note.points[1].stringOffset = 0;
    note.points[1].flags |= kHasText;
    DimensionSpec single = SinglePoint();
    single.points[0] = AssocPoint(7, 1, 0);
    single.points[0].offset = 300;
    single.points[0].stringOffset = 0;
    PassRun r(Design2D({Dimension(note).Level(1), Dimension(single).Level(1),
                        Line2D({100, 100}, {900, 400}).Level(2).Linkage(AssocIdLinkage(7))}));
    ASSERT_EQ(r.read, S_OK);
    const Calls drawn = r.Drawn();
    const auto target = std::find(drawn.begin(), drawn.end(), "DrawLine 101 100 100 900 400");
    ASSERT_NE(target, drawn.end());
    EXPECT_EQ(std::count_if(drawn.begin(), target,
                            [](const std::string& c) { return c.rfind("SetFill", 0) != 0; }),
              0);
    EXPECT_EQ(r.cb.CallsStartingWith("BeginText"),
              (Calls{"BeginText 101 \"N\" 0 100 0", "BeginText 101 \"IIII\" 0 100 0"}));
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "DrawLine 101 0 0 900 400"), 1);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "DrawLine 101 400 100 100 100"), 1);
    EXPECT_TRUE(r.cb.BracketErrors().empty());
}

} // namespace
