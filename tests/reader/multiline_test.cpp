// Multilines: the worked examples (a straight work line, its reverse, a mitred corner),
// lines with their own colour and style, associative work-line points and their failures,
// degenerate caps, and elements with too little to draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "direct_run.h"
#include "pass_run.h"

namespace {

using dgntest::AssocMlinePoint;
using dgntest::Calls;
using dgntest::Element;
using dgntest::MultilineSpec;
using dgntest::PassRun;
using dgntest::PlainMlinePoint;

MultilineSpec Straight(std::vector<dgntest::MultilinePoint> points) {
    MultilineSpec m;
    m.lines = {{-50, 0}, {50, 0}};
    m.points = std::move(points);
    return m;
}

Calls Lines(const Element& multiline) {
    PassRun r(dgntest::Design2D({multiline}));
    EXPECT_EQ(r.read, S_OK);
    return r.cb.CallsStartingWith("DrawLine");
}

TEST(Multiline, WorkedExamples) {
    const struct {
        const char* name;
        MultilineSpec spec;
        Calls lines;
    } cases[] = {
        {"a straight work line: the lines, then the end cap and the start cap",
         Straight({PlainMlinePoint(0, 0), PlainMlinePoint(1000, 0)}),
         {"DrawLine 101 0 -50 999 -50", "DrawLine 101 0 50 1000 50", "DrawLine 101 999 -50 1000 50",
          "DrawLine 101 0 -50 0 50"}},
        {"the same run right to left keeps each line on its side of the direction",
         Straight({PlainMlinePoint(1000, 0), PlainMlinePoint(0, 0)}),
         {"DrawLine 101 999 50 0 50", "DrawLine 101 1000 -50 0 -50", "DrawLine 101 0 50 0 -50",
          "DrawLine 101 999 50 1000 -50"}},
        {"a corner is mitred",
         [] {
             MultilineSpec m;
             m.lines = {{100, 0}};
             m.points = {PlainMlinePoint(0, 0), PlainMlinePoint(1000, 0),
                         PlainMlinePoint(1000, 1000)};
             return m;
         }(),
         {"DrawLine 101 0 100 900 100", "DrawLine 101 900 100 900 1000",
          "DrawLine 101 900 1000 900 1000", "DrawLine 101 0 100 0 100"}},
        {"a vertical work line going down",
         Straight({PlainMlinePoint(0, 1000), PlainMlinePoint(0, 0)}),
         {"DrawLine 101 -50 999 -50 0", "DrawLine 101 50 1000 50 0", "DrawLine 101 -50 0 50 0",
          "DrawLine 101 -50 999 50 1000"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(dgntest::Multiline(c.spec)), c.lines) << c.name;
}

TEST(Multiline, LinesWithTheirOwnColourAndStyle) {
    // Line 1 takes the element's colour 2 and style 4; line 2 its own colour 3 and style 2;
    // the caps are drawn with the pen of the last line.
    MultilineSpec m = Straight({PlainMlinePoint(0, 0), PlainMlinePoint(1000, 0)});
    m.lines[1].flags = 0x10000 | 0x40000 | 3u << 8 | 2u;
    PassRun r(dgntest::Design2D({dgntest::Multiline(m).Level(3).Symbology(2, 0, 4)}));
    // After the element's own pen state (level, style, colour, weight).
    const Calls expected = {
        "SetLineStyle 101 3",           "SetLineColor 101 0x0000FF00", "DrawLine 101 0 -50 999 -50",
        "SetLineStyle 101 1",           "SetLineColor 101 0x000000FF", "DrawLine 101 0 50 1000 50",
        "DrawLine 101 999 -50 1000 50", "DrawLine 101 0 -50 0 50",     "EndBlock 101"};
    const Calls& calls = r.cb.Calls();
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(Calls(calls.end() - static_cast<std::ptrdiff_t>(expected.size()), calls.end()),
              expected);
}

TEST(Multiline, AssociativeWorkLinePoints) {
    // A line string registered as 77 with vertices (0, 0), (500, 0), (1000, 0): points
    // taken by vertex index, the index being the sum of the record's two halves.
    const Element target =
        dgntest::LineString2D({{0, 0}, {500, 0}, {1000, 0}}).Linkage(dgntest::AssocIdLinkage(77));
    const Calls straight = {"DrawLine 101 0 -50 999 -50", "DrawLine 101 0 50 1000 50",
                            "DrawLine 101 999 -50 1000 50", "DrawLine 101 0 -50 0 50"};
    {
        PassRun r(dgntest::Design2D(
            {target,
             dgntest::Multiline(Straight({AssocMlinePoint(77, 0), AssocMlinePoint(77, 1, 1)}))}));
        EXPECT_EQ(r.cb.CallsStartingWith("DrawLine"), straight);
    }
    const struct {
        const char* name;
        std::vector<dgntest::MultilinePoint> points;
        std::size_t lines;
    } failures[] = {
        {"an ID not in the table", {AssocMlinePoint(78, 0), PlainMlinePoint(1000, 0)}, 0},
        {"a marker other than 1", {AssocMlinePoint(77, 0, 0, 2), PlainMlinePoint(1000, 0)}, 0},
        {"a vertex past the record's points",
         {PlainMlinePoint(0, 0), AssocMlinePoint(77, 2, 1)},
         0},
        {"the third of three points: nothing of the first line is drawn yet",
         {PlainMlinePoint(0, 0), PlainMlinePoint(500, 0), AssocMlinePoint(78, 0)},
         0},
        {"the fourth of four: the first line's first segment stays",
         {PlainMlinePoint(0, 0), PlainMlinePoint(500, 0), PlainMlinePoint(500, 500),
          AssocMlinePoint(78, 0)},
         1},
    };
    for (const auto& f : failures) {
        dgntest::DirectRun run;
        run.Dispatch(target);
        EXPECT_EQ(run.Dispatch(dgntest::Multiline(Straight(f.points))), 1) << f.name;
        EXPECT_EQ(run.cb.Count("DrawLine"), f.lines) << f.name;
    }
}

TEST(Multiline, CapsParallelToTheWorkLineAreDrawnSquare) {
    // A cap of 0 or pi meets the lines nowhere; such a cap is drawn as a square one, and no
    // point runs off to the ends of the coordinate range.
    const Calls square = {"DrawLine 101 0 -50 999 -50", "DrawLine 101 0 50 1000 50",
                          "DrawLine 101 999 -50 1000 50", "DrawLine 101 0 -50 0 50"};
    for (double start : {0.0, 3.141592653589793, 3.1415926536, 1.5707963268}) {
        for (double end : {0.0, 3.141592653589793, 3.1415926536, 1.5707963268}) {
            MultilineSpec m = Straight({PlainMlinePoint(0, 0), PlainMlinePoint(1000, 0)});
            m.startCap = start;
            m.endCap = end;
            EXPECT_EQ(Lines(dgntest::Multiline(m)), square) << start << ", " << end;
        }
    }
}

TEST(Multiline, AnglesOtherThanSquareCutTheLines) {
    // Caps at 45 degrees, parallel to each other: each line starts and ends d / sin(45)
    // along the cap's direction from the work line's ends.
    MultilineSpec m = Straight({PlainMlinePoint(0, 0), PlainMlinePoint(1000, 0)});
    m.startCap = m.endCap = 0.7853981634;
    EXPECT_EQ(Lines(dgntest::Multiline(m)),
              (Calls{"DrawLine 101 -49 -50 949 -50", "DrawLine 101 49 50 1050 50",
                     "DrawLine 101 949 -50 1050 50", "DrawLine 101 -49 -50 49 50"}));
}

TEST(Multiline, EachCapTakesItsOwnAngle) {
    // A start cap at 45 degrees and a square end cap: the lines start cut as in the
    // 45-degree example and end square, as in the straight one.
    MultilineSpec m = Straight({PlainMlinePoint(0, 0), PlainMlinePoint(1000, 0)});
    m.startCap = 0.7853981634;
    m.endCap = 1.5707963268;
    EXPECT_EQ(Lines(dgntest::Multiline(m)),
              (Calls{"DrawLine 101 -49 -50 999 -50", "DrawLine 101 49 50 1000 50",
                     "DrawLine 101 999 -50 1000 50", "DrawLine 101 -49 -50 49 50"}));
}

TEST(Multiline, TooLittleToDraw) {
    MultilineSpec noLines = Straight({PlainMlinePoint(0, 0), PlainMlinePoint(1000, 0)});
    noLines.lines.clear();
    MultilineSpec onePoint = Straight({PlainMlinePoint(0, 0)});
    MultilineSpec pointsPastTheEnd = Straight({PlainMlinePoint(0, 0), PlainMlinePoint(1000, 0)});
    pointsPastTheEnd.pointCount = 3; // one more than the element holds: the two it holds
    MultilineSpec linesPastTheEnd = Straight({PlainMlinePoint(0, 0), PlainMlinePoint(1000, 0)});
    linesPastTheEnd.lineCount = 200; // the points would start past the element's end
    const struct {
        const char* name;
        MultilineSpec spec;
        std::size_t lines;
    } cases[] = {
        {"no lines", noLines, 0},
        {"one point", onePoint, 0},
        {"a point count past the element's end", pointsPastTheEnd, 4},
        {"a line count past the element's end", linesPastTheEnd, 0},
    };
    for (const auto& c : cases) {
        dgntest::DirectRun run;
        EXPECT_EQ(run.Dispatch(dgntest::Multiline(c.spec)), 0) << c.name;
        EXPECT_EQ(run.cb.Count("DrawLine"), c.lines) << c.name;
    }
}

TEST(Multiline, NotDrawnInA3DModel) {
    dgntest::DirectRun run(true);
    EXPECT_EQ(run.Dispatch(
                  dgntest::Multiline(Straight({PlainMlinePoint(0, 0), PlainMlinePoint(1000, 0)}))),
              1);
    EXPECT_TRUE(run.Drawn().empty());
}

} // namespace
