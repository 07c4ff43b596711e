// Angular dimensions (kinds 5 and 9): the dimension arc and its terminators inside or
// outside, the witness lines of kind 5, the angle's text and sign, and the elements that
// have no arc to draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dimension_fixture.h"
#include "font_builder.h"
#include "parser_probe.h"

namespace {

using namespace dgntest;

// The vertex at the origin, legs at 0 and 90 degrees: point 1 at (600, 0) with an offset
// of 400 makes the radius 1000; point 2's offset puts the text 785 along the arc (about
// 45 degrees).
DimensionSpec RightAngle(std::uint8_t kind) {
    DimensionSpec s;
    s.kind = kind;
    s.points = {PlainPoint(0, 0), PlainPoint(600, 0, 0, 400), PlainPoint(0, 500, 0, 785)};
    s.textWidth = s.textHeight = 10;
    s.minLeader = 50;
    s.terminatorSize = 100;
    return s;
}

const char* const kQuarterArc =
    "DrawPolyline 101 17 1000,0 994,104 978,207 951,309 913,406 866,500 809,587 743,669 "
    "669,743 587,809 499,866 406,913 309,951 207,978 104,994 0,1000 0,1000";

TEST(AngularDimension, RightAngleExample) {
    // The arc in 6-degree steps, arrowheads whose tips meet the legs, the witness lines from
    // the leg points to the arc, and the text ending at its anchor along the chord.
    DimensionRun r;
    EXPECT_EQ(r.Draw(RightAngle(5)),
              (Calls{kQuarterArc, "DrawPolyline 101 3 980,98 1000,0 1019,98",
                     "DrawPolyline 101 3 98,1019 0,1000 98,980", "DrawLine 101 600 0 1000 0",
                     "DrawLine 101 0 500 0 1000", "Text \"90^\" 687,728"}));
    // Kind 9: no witness lines, a degree sign.
    EXPECT_EQ(r.Draw(RightAngle(9)),
              (Calls{kQuarterArc, "DrawPolyline 101 3 980,98 1000,0 1019,98",
                     "DrawPolyline 101 3 98,1019 0,1000 98,980", "Text \"90\x7F\" 687,728"}));
}

TEST(AngularDimension, Texts) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint16_t flags;
        std::uint8_t altAccuracy;
        double scale;
        std::string shown;
    } const cases[] = {
        {"kind 5, trimmed", 5, 0, 0, 1, "90^"},
        {"kind 5, four decimals kept", 5, 0x0010, 0, 1, "90.0000^"},
        {"kind 5 takes no alternate accuracy", 5, 0x0030, 0x82, 1, "90.0000^"},
        {"kind 9, the built-in degree sign", 9, 0, 0, 1, "90\x7F"},
        {"kind 9, the alternate accuracy", 9, 0x0030, 0x82, 1, "90.00\x7F"},
        {"kind 9, four decimals without it", 9, 0x0010, 0x82, 1, "90.0000\x7F"},
        {"the scale is not applied", 5, 0, 0, 2, "90^"},
    };
    for (const auto& c : cases) {
        DimensionSpec s = RightAngle(c.kind);
        s.flags = c.flags;
        s.altAccuracy = c.altAccuracy;
        s.scale = c.scale;
        DimensionRun r;
        DgnParserProbe::FontSource(r.parser).usable =
            1; // a resource without the element's font: the built-in sign
        r.Draw(s);
        const Calls begun = r.cb.CallsStartingWith("BeginText");
        ASSERT_EQ(begun.size(), 1u) << c.name;
        EXPECT_EQ(begun[0], "BeginText 101 \"" + c.shown + "\" 0 10 0") << c.name;
    }
}

TEST(AngularDimension, TheDegreeSignOfAFontThatLoads) {
    // With a font resource that holds font 1: kind 9 in font 1 ends in the resource's
    // degree sign, in font 7 (not in the resource) in the built-in one.
    for (const auto& [font, shown] : {std::pair<std::uint8_t, std::string>{1, "90\xB0"},
                                      std::pair<std::uint8_t, std::string>{7, "90\x7F"}}) {
        DimensionRun r;
        r.cb.AddPathFile("FONT.RSC", SampleFont().ToBytes());
        DgnParserProbe::FontSource(r.parser).usable = r.parser.OpenFontResource("FONT.RSC") ? 1 : 0;
        ASSERT_EQ(DgnParserProbe::FontSource(r.parser).usable, 1);
        DimensionSpec s = RightAngle(9);
        s.font = font;
        r.Draw(s);
        EXPECT_EQ(r.cb.CallsStartingWith("BeginText"),
                  Calls{"BeginText 101 \"" + shown + "\" 0 10 0"})
            << int(font);
    }
}

TEST(AngularDimension, LegsThatWrapThroughZeroPutTheTerminatorsOutside) {
    // Legs at about 350 and 10 degrees: 20 degrees of sweep with plenty of room, and still
    // the terminators stand outside on stub arcs, tips pointing in; the text starts at its
    // anchor on the start leg, turned to read upwards.
    DimensionSpec s = RightAngle(5);
    s.points = {PlainPoint(0, 0), PlainPoint(1000, -176), PlainPoint(1000, 176)};
    const Calls outside{"DrawPolyline 101 2 990,-225 1000,-175",
                        "DrawPolyline 101 2 999,176 990,225",
                        "DrawPolyline 101 3 1002,-275 1000,-175 963,-269",
                        "DrawPolyline 101 3 963,269 1000,176 1002,275",
                        "DrawLine 101 1000 -176 1000 -175",
                        "DrawLine 101 1000 176 1000 176",
                        "Text \"19.9637^\" 992,-175"};
    DimensionRun r;
    EXPECT_EQ(r.Draw(s), outside);
    s.flags = 0x0001; // and the arc between them
    Calls withArc = outside;
    withArc.insert(withArc.begin(),
                   "DrawPolyline 101 5 1000,-175 1012,-70 1014,35 1005,141 999,176");
    EXPECT_EQ(r.Draw(s), withArc);

    // The other way round the sweep is 340 degrees, drawn inside.
    s.flags = 0;
    s.points = {PlainPoint(0, 0), PlainPoint(1000, 176), PlainPoint(1000, -176)};
    const Calls inside = r.Draw(s);
    ASSERT_EQ(inside.size(), 6u);
    EXPECT_EQ(inside[0].rfind("DrawPolyline 101 58 999,176 ", 0), 0u) << inside[0];
    EXPECT_EQ(inside[1], "DrawPolyline 101 3 963,269 1000,176 1002,275");
    EXPECT_EQ(inside[5], "Text \"340.0363^\" 992,86");
}

TEST(AngularDimension, AShortArcGetsStubArcsOfTheMinimumLeader) {
    // A radius of 20: 90 degrees are 31 units of arc, less than two leaders of 50. Each
    // stub is 50 units of arc (143 degrees) long, beyond its leg.
    DimensionSpec s = RightAngle(5);
    s.points = {PlainPoint(0, 0), PlainPoint(20, 0), PlainPoint(0, 20)};
    DimensionRun r;
    const Calls drawn = r.Draw(s);
    ASSERT_EQ(drawn.size(), 7u);
    EXPECT_EQ(drawn[0].rfind("DrawPolyline 101 25 -16,-11 ", 0), 0u) << drawn[0];
    EXPECT_EQ(drawn[0].substr(drawn[0].size() - 5), " 20,0");
    EXPECT_EQ(drawn[1].rfind("DrawPolyline 101 25 0,20 ", 0), 0u) << drawn[1];
    EXPECT_EQ(drawn[2], "DrawPolyline 101 3 39,-98 20,0 0,-98");
    EXPECT_EQ(drawn[3], "DrawPolyline 101 3 -98,0 0,20 -98,39");
}

TEST(AngularDimension, StubArcsAreAtMostOneTurn) {
    // A radius of 1 against the largest minimum leader: each stub is one turn, 62 points.
    DimensionSpec s = RightAngle(9);
    s.points = {PlainPoint(0, 0), PlainPoint(1, 0), PlainPoint(0, 1)};
    s.minLeader = INT32_MAX;
    DimensionRun r;
    const Calls arcs = r.Draw(s);
    ASSERT_EQ(arcs.size(), 5u);
    EXPECT_EQ(arcs[0].rfind("DrawPolyline 101 62 ", 0), 0u) << arcs[0];
    EXPECT_EQ(arcs[1].rfind("DrawPolyline 101 62 ", 0), 0u) << arcs[1];
}

TEST(AngularDimension, ArcsAreNeverPartOfAnOpenComplexShape) {
    // A dimension met while a complex shape collects its components draws its arc at once.
    DimensionRun r;
    r.Dispatch(ComplexShapeHeader(2));
    ASSERT_EQ(r.parser.Area().inComplexShape, 1);
    r.cb.ClearCalls();
    r.Dispatch(Dimension(RightAngle(5)));
    EXPECT_EQ(r.Picture().front(), kQuarterArc);
    EXPECT_EQ(r.parser.Area().complexPointCount, 0);

    DgnParserProbe::Options(r.parser).nativeArcs = 1; // nor offered as a native arc
    r.cb.ClearCalls();
    r.Dispatch(Dimension(RightAngle(5)));
    EXPECT_EQ(r.Picture().front(), kQuarterArc);
}

TEST(AngularDimension, ElementsWithoutAnArcDrawNothing) {
    struct Case {
        const char* name;
        std::vector<DimPoint> points;
        int result;
    } const cases[] = {
        {"no point", {}, 0},
        {"two points", {PlainPoint(0, 0), PlainPoint(600, 0, 0, 400)}, 0},
        {"a zero radius", {PlainPoint(5, 5), PlainPoint(5, 5), PlainPoint(0, 500)}, 0},
        {"a negative radius",
         {PlainPoint(0, 0), PlainPoint(600, 0, 0, -601), PlainPoint(0, 500)},
         0},
        {"the vertex unresolved", {AssocPoint(9, 7), PlainPoint(600, 0), PlainPoint(0, 500)}, 1},
        {"the end leg unresolved", {PlainPoint(0, 0), PlainPoint(600, 0), AssocPoint(9, 7)}, 1},
    };
    for (std::uint8_t kind : {5, 9}) {
        for (const auto& c : cases) {
            DimensionSpec s = RightAngle(kind);
            s.points = c.points;
            DimensionRun r;
            EXPECT_EQ(r.Dispatch(Dimension(s)), c.result) << c.name;
            EXPECT_TRUE(r.Picture().empty()) << c.name;
            EXPECT_EQ(r.parser.DeferredDimension(0), nullptr) << c.name;
        }
    }
}

TEST(AngularDimension, TextColour) {
    DimensionSpec s = RightAngle(5);
    s.textFlags = 0x0020;
    s.textColor = 3;
    DimensionRun r;
    r.Draw(s);
    // Kind 5's witness lines take the text colour too; the element colour is not sent back.
    EXPECT_EQ(r.cb.CallsStartingWith("Set"),
              (Calls{"SetFillColor 101 0x00FFFFFF", "SetLineColor 101 0x000000FF",
                     "SetLineColor 101 0x000000FF", "SetFillColor 101 0x000000FF",
                     "SetLineStyle 101 0"}));
    const Calls calls = r.cb.Calls();
    const auto colour = std::find(calls.begin(), calls.end(), "SetLineColor 101 0x000000FF");
    const auto witness = std::find(calls.begin(), calls.end(), "DrawLine 101 600 0 1000 0");
    EXPECT_LT(colour, witness);
}

} // namespace

namespace {

TEST(AngularDimension, AWrappedAngleReadingForwardStartsItsTextAtTheAnchor) {
    // Legs at 300 and 100 degrees wrap through 0 to 160 degrees. The chord reads forward
    // (it is not turned), and the text still starts at its anchor on the start leg,
    // (500, -866) on the arc, not one text width back along the chord.
    DimensionSpec s = RightAngle(5);
    s.points = {PlainPoint(0, 0), PlainPoint(500, -866), PlainPoint(-174, 985)};
    DimensionRun r;
    r.Draw(s);
    EXPECT_EQ(r.Texts(), Calls{"Text \"160.0172^\" 507,-863"});
}

TEST(AngularDimension, AngleSizeCentresItsArcOnTheVertexInWholeUnits) {
    // The vertex half way along a line from (0, 0) to (1999, 1999): (999.5, 999.5). Kind 5
    // centres its arc at (999, 999), half a unit down and left of where kind 9 centres it,
    // on the vertex itself; both arcs have the radius 1004.4 to point 1 and start on its
    // leg, at 5.7 degrees.
    for (const auto& [kind, start] :
         {std::pair<std::uint8_t, std::string>{5, "DrawPolyline 101 15 1998,1098 1982,1202 "},
          std::pair<std::uint8_t, std::string>{9, "DrawPolyline 101 15 1998,1099 1983,1202 "}}) {
        DimensionRun r;
        const std::int32_t line[] = {0, 0, 0, 1999, 1999, 0};
        ASSERT_EQ(r.parser.AddAssocRecord3D(7, DGN_TYPE_LINE, 2, line), 1);
        DimensionSpec s = RightAngle(kind);
        s.points = {AssocPoint(7, 6, 1073741824), PlainPoint(1999, 1099), PlainPoint(1099, 1999)};
        const Calls drawn = r.Draw(s);
        ASSERT_FALSE(drawn.empty()) << int(kind);
        EXPECT_EQ(drawn[0].substr(0, start.size()), start) << int(kind);
    }
}

} // namespace
