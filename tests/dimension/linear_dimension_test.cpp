// Linear dimensions (kinds 1 and 2) on worked examples and the cases around them:
// witness lines, dimension lines, terminators inside and outside, the value
// texts, tolerances and limits, and chains of several points.
#include <gtest/gtest.h>

#include <string>

#include "dimension_fixture.h"
#include "font_builder.h"
#include "parser_probe.h"

namespace {

using namespace dgntest;

DimensionSpec Horizontal() {
    return HorizontalDimension(1);
}

// A stored text on the segment's second point.
DimensionSpec WithStoredText(DimensionSpec s, const std::string& text, int point = 1) {
    s.points[point].stringOffset = s.AddString(text);
    s.points[point].flags |= kHasText;
    return s;
}

TEST(LinearDimension, HorizontalExample) {
    DimensionRun r(100);
    EXPECT_EQ(r.Draw(Horizontal()),
              (Calls{"DrawLine 101 0 50 0 600",     // first witness line
                     "DrawLine 101 0 500 1000 500", // dimension line
                     "DrawPolyline 101 3 19,503 0,500 19,496",
                     "DrawPolyline 101 3 980,496 1000,500 980,503",
                     "DrawLine 101 1000 50 1000 600", // second witness line
                     "Text \"10\" 0,507"}));          // 10.00 trimmed, on the line
}

TEST(LinearDimension, TerminatorsGoOutsideWhenTheTextDoesNotFit) {
    // 10.00000000 counts 10 characters of width 100: 1000 + 2 x 50 > 1000.
    DimensionSpec s = Horizontal();
    s.accuracy = 0x80;
    s.textWidth = 100;
    const Calls outside{"DrawLine 101 0 50 0 600",
                        "DrawLine 101 0 500 -50 500", // stubs away from the stretch
                        "DrawLine 101 1000 500 1050 500",
                        "DrawPolyline 101 3 -19,496 0,500 -19,503", // arrowheads pointing in
                        "DrawPolyline 101 3 1019,503 1000,500 1019,496",
                        "DrawLine 101 1000 50 1000 600",
                        "Text \"10\" 0,507"};
    DimensionRun r(100);
    EXPECT_EQ(r.Draw(s), outside);

    s.flags = 0x0001; // and the line between them
    Calls withLine = outside;
    withLine.insert(withLine.begin() + 5, "DrawLine 101 0 500 1000 500");
    EXPECT_EQ(r.Draw(s), withLine);
}

TEST(LinearDimension, TerminatorKindsAndArrowheadStyles) {
    struct Case {
        const char* name;
        std::uint16_t terminatorFlags;
        std::uint16_t flags;
        Calls terminators;
    } const cases[] = {
        {"strokes at both ends",
         2u << 3 | 2u << 6,
         0,
         {"DrawPolyline 101 2 18,507 -18,492", "DrawPolyline 101 2 981,492 1018,507"}},
        {"a stroke at the second end only",
         2u << 6,
         0,
         {"DrawPolyline 101 3 19,503 0,500 19,496", "DrawPolyline 101 2 981,492 1018,507"}},
        {"other kinds are arrowheads",
         1u << 3 | 7u << 6,
         0,
         {"DrawPolyline 101 3 19,503 0,500 19,496", "DrawPolyline 101 3 980,496 1000,500 980,503"}},
        {"closed arrowheads",
         0,
         1u << 14,
         {"DrawPolyline 101 4 19,503 0,500 19,496 19,503",
          "DrawPolyline 101 4 980,496 1000,500 980,503 980,496"}},
        {"filled arrowheads",
         0,
         2u << 14,
         {"DrawPolygon 101 3 19,503 0,500 19,496", "DrawPolygon 101 3 980,496 1000,500 980,503"}},
    };
    for (const auto& c : cases) {
        DimensionSpec s = Horizontal();
        s.terminatorFlags = c.terminatorFlags;
        s.flags = c.flags;
        DimensionRun r(100);
        const Calls drawn = r.Draw(s);
        ASSERT_EQ(drawn.size(), 6u) << c.name;
        EXPECT_EQ(Calls(drawn.begin() + 2, drawn.begin() + 4), c.terminators) << c.name;
    }
}

TEST(LinearDimension, TextReadsLeftToRightOverItsStretch) {
    // A one-character stored text "I" of width 10 at 300 along the axis: its stroke starts
    // at its origin. Rotations r0..r3 of the 2-D matrix (2^31 - 1 is one).
    const std::int32_t one = 2147483647;
    struct Case {
        const char* name;
        std::array<std::int32_t, 4> rotation;
        Point2 second;
        std::string text; // Picture() line of the text
        std::string stroke;
    } const cases[] = {
        {"along +x",
         {one, 0, 0, one},
         {1000, 0},
         "Text \"I\" 300,500",
         "DrawLine 101 300 500 300 510"},
        // Along -x the text is turned back: it starts w further along the axis.
        {"along -x",
         {-one, 0, 0, -one},
         {-1000, 0},
         "Text \"I\" -310,-500",
         "DrawLine 101 -310 -500 -310 -490"},
        // Up the y axis: the text is turned a quarter and runs upwards.
        {"along +y",
         {0, -one, one, 0},
         {0, 1000},
         "Text \"I\" -500,300",
         "DrawLine 101 -500 300 -510 300"},
        // Down the y axis it is turned the other way round and still runs upwards.
        {"along -y",
         {0, one, -one, 0},
         {0, -1000},
         "Text \"I\" 500,-310",
         "DrawLine 101 500 -310 490 -310"},
    };
    for (const auto& c : cases) {
        DimensionSpec s = Horizontal();
        s.rotation = c.rotation;
        s.points = {PlainPoint(0, 0, 0, 500), PlainPoint(c.second.x, c.second.y, 0, 300)};
        s = WithStoredText(s, "I");
        DimensionRun r(100);
        r.Draw(s);
        EXPECT_EQ(r.Texts(), Calls{c.text}) << c.name;
        const Calls strokes = r.cb.CallsStartingWith("DrawLine");
        ASSERT_FALSE(strokes.empty()) << c.name;
        EXPECT_EQ(strokes.back(), c.stroke) << c.name;
    }
}

TEST(LinearDimension, StoredTexts) {
    struct Case {
        const char* name;
        std::string stored;
        std::uint16_t flags;
        std::string shown;
    } const cases[] = {
        {"the value at the star, trimmed", "DIA *MM", 0, "DIA 12.5MM"},
        {"with trailing zeros kept", "DIA *MM", 0x0010, "DIA 12.50MM"},
        {"only the first star", "**", 0, "12.5*"},
        {"no star: the text alone", "SEE NOTE", 0, "SEE NOTE"},
        {"an empty text", "", 0, ""},
        {"a text longer than 63 characters is cut", std::string(80, 'X'), 0, std::string(63, 'X')},
        {"a long text keeps what fits of the value", std::string(60, 'X') + "*", 0,
         std::string(60, 'X') + "12."},
    };
    for (const auto& c : cases) {
        DimensionSpec s = WithStoredText(Horizontal(), c.stored);
        s.points[1] = PlainPoint(1250, 0);
        s.points[1].stringOffset = 0;
        s.points[1].flags = kHasText;
        s.flags = c.flags;
        DimensionRun r(100);
        r.Draw(s);
        const Calls begun = r.cb.CallsStartingWith("BeginText");
        ASSERT_EQ(begun.size(), 1u) << c.name;
        EXPECT_EQ(begun[0], "BeginText 101 \"" + c.shown + "\" 0 10 0") << c.name;
    }
}

TEST(LinearDimension, AutomaticTexts) {
    struct Case {
        const char* name;
        std::int32_t length; // UORs between the points
        double uorPerMaster;
        double subPerMaster;
        std::uint8_t accuracy;
        std::uint8_t altAccuracy;
        std::uint16_t flags;
        std::uint16_t unitFlags;
        double scale;
        std::string shown;
    } const cases[] = {
        {"decimals, trimmed", 1250, 100, 1, 0x82, 0, 0, 0, 1, "12.5"},
        {"sixteenths, in digits for the built-in font", 35625, 10000, 1, 8, 0, 0, 0, 1, "3 9/16"},
        {"a whole number alone", 30000, 10000, 1, 8, 0, 0, 0, 1, "3"},
        {"the alternate accuracy", 35625, 10000, 1, 8, 0x81, 0x0020, 0, 1, "3.6"},
        {"the alternate accuracy, whole", 30000, 10000, 1, 8, 0x81, 0x0020, 0, 1, "3"},
        {"a fraction code outside the powers truncates", 37000, 10000, 1, 3, 0, 0, 0, 1, "3"},
        {"feet and inches", 1250, 100, 12, 2, 0, 0x0800, 0x00A0, 1, "12'-6"},
        {"feet and inches with a blank", 1250, 100, 12, 2, 0, 0x0800, 0x0020, 1, "12' 6"},
        {"feet and inches need flag bit 11", 1250, 100, 12, 2, 0, 0, 0x00A0, 1, "12 1/2"},
        {"an inch mark after a fraction", 35625, 10000, 1, 8, 0, 0x0800, 0x0040, 1, "3 9/16\""},
        {"no inch mark without flag bit 11", 35625, 10000, 1, 8, 0, 0, 0x0040, 1, "3 9/16"},
        {"an inch mark after feet and inches", 1250, 100, 12, 2, 0, 0x0800, 0x00E0, 1, "12'-6\""},
        {"never an inch mark after decimals", 1250, 100, 1, 0x82, 0, 0x0800, 0x0040, 1, "12.5"},
        {"a negative scale", 1250, 100, 1, 0x82, 0, 0, 0, -1, "-12.5"},
        {"a negative fraction", 35625, 10000, 1, 8, 0, 0, 0, -1, "-3 9/16"},
        {"a negative value that shows as zero has no sign", 1, 100, 1, 0x81, 0, 0, 0, -1, "0"},
        {"the scale multiplies", 1250, 100, 1, 0x82, 0, 0, 0, 2, "25"},
        {"no master units: the UORs themselves", 1250, 0, 1, 0x82, 0, 0, 0, 1, "1250"},
    };
    for (const auto& c : cases) {
        DimensionSpec s = Horizontal();
        s.points[1] = PlainPoint(c.length, 0);
        s.accuracy = c.accuracy;
        s.altAccuracy = c.altAccuracy;
        s.flags = c.flags;
        s.unitFlags = c.unitFlags;
        s.scale = c.scale;
        DimensionRun r(c.uorPerMaster);
        DgnParserProbe::Design(r.parser).subPerMaster = c.subPerMaster;
        r.Draw(s);
        const Calls begun = r.cb.CallsStartingWith("BeginText");
        ASSERT_EQ(begun.size(), 1u) << c.name;
        EXPECT_EQ(begun[0], "BeginText 101 \"" + c.shown + "\" 0 10 0") << c.name;
    }
}

TEST(LinearDimension, FractionsInTheBuiltInFontDrawTheirDigits) {
    // The built-in font has no fraction shapes: without a font resource 3.5625 in
    // sixteenths and 50.5 in halves draw, stroke for stroke and at the same place, what the
    // stored texts "3 9/16" and "50 1/2" draw (not "3", nor "50" and a diameter sign).
    struct Case {
        std::int32_t length; // UORs, 10000 a master unit
        std::uint8_t accuracy;
        const char* digits;
    } const cases[] = {{35625, 8, "3 9/16"}, {505000, 1, "50 1/2"}, {3750, 4, "3/8"}};
    for (const auto& c : cases) {
        DimensionSpec s = Horizontal();
        s.points[1] = PlainPoint(c.length, 0);
        s.accuracy = c.accuracy;
        DimensionRun automatic(10000), stored(10000);
        automatic.Draw(s);
        stored.Draw(WithStoredText(s, c.digits));
        EXPECT_EQ(automatic.cb.Calls(), stored.cb.Calls()) << c.digits;
        EXPECT_EQ(automatic.cb.CallsStartingWith("BeginText"),
                  Calls{std::string("BeginText 101 \"") + c.digits + "\" 0 10 0"});
    }
}

TEST(LinearDimension, AResourceFontKeepsItsFractionCharacters) {
    // Font 1 is in the font resource: its own shape draws the sixteenths; font 7 is not,
    // so the built-in font draws the digits.
    for (const auto& [font, shown] : {std::pair<std::uint8_t, std::string>{1, "3\x8C"},
                                      std::pair<std::uint8_t, std::string>{7, "3 9/16"}}) {
        DimensionRun r(10000);
        r.cb.AddPathFile("FONT.RSC", SampleFont().ToBytes());
        DgnParserProbe::FontSource(r.parser).usable = r.parser.OpenFontResource("FONT.RSC") ? 1 : 0;
        ASSERT_EQ(DgnParserProbe::FontSource(r.parser).usable, 1);
        DimensionSpec s = Horizontal();
        s.points[1] = PlainPoint(35625, 0);
        s.accuracy = 8;
        s.font = font;
        r.Draw(s);
        EXPECT_EQ(r.cb.CallsStartingWith("BeginText"),
                  Calls{"BeginText 101 \"" + shown + "\" 0 10 0"})
            << int(font);
    }
}

TEST(LinearDimension, WitnessLinesStartTowardsTheDimensionLine) {
    // Points at y = 120, witness offset 3: a line 40 above starts them at 123, a line 40
    // below at 117, never on the far side of the point across the measured geometry.
    struct Case {
        std::int32_t h;
        const char* first;
        const char* second;
    } const cases[] = {
        {40, "DrawLine 101 0 123 0 260", "DrawLine 101 1000 123 1000 260"},
        {-40, "DrawLine 101 0 117 0 -20", "DrawLine 101 1000 117 1000 -20"},
    };
    for (const auto& c : cases) {
        DimensionSpec s = Horizontal();
        s.points = {PlainPoint(0, 120, 0, c.h), PlainPoint(1000, 120)};
        s.witnessOffset = 3;
        DimensionRun r(100);
        const Calls drawn = r.Draw(s);
        ASSERT_EQ(drawn.size(), 6u) << c.h;
        EXPECT_EQ(drawn[0], c.first) << c.h;
        EXPECT_EQ(drawn[4], c.second) << c.h;
    }
}

TEST(LinearDimension, TextWidthCountsTheCharactersShown) {
    // The text's width decides where a turned text starts: 12.5 counts 4 characters; an
    // untrimmed 12.50 counts one fewer than it has; a stored text counts all of its own.
    struct Case {
        const char* name;
        std::uint16_t flags;
        const char* stored;
        std::string text;
    } const cases[] = {
        {"trimmed", 0, nullptr, "Text \"12.5\" -1740,-492"},
        {"trailing zeros kept", 0x0010, nullptr, "Text \"12.50\" -1740,-492"},
        {"stored", 0, "AB*", "Text \"AB12.5\" -1760,-500"},
    };
    for (const auto& c : cases) {
        DimensionSpec s = Horizontal();
        s.rotation = {-2147483647, 0, 0, -2147483647};
        s.points = {PlainPoint(0, 0, 0, 500), PlainPoint(-1250, 0, 0, 1700)};
        if (c.stored) s = WithStoredText(s, c.stored);
        s.flags = c.flags;
        DimensionRun r(100);
        r.Draw(s);
        EXPECT_EQ(r.Texts(), Calls{c.text}) << c.name;
    }
}

TEST(LinearDimension, Tolerances) {
    DimensionSpec s = Horizontal();
    s.flags = 0x0080;
    s.textMargin = 4;
    s.blocks = {ToleranceBlock(8, 8, 100, 100, 3)};
    DimensionRun r(1000);
    r.Draw(s);
    // The value 1, then plus-minus (font 1000) and 0.1000 untrimmed, each tolerance width on.
    EXPECT_EQ(r.Texts(),
              (Calls{"Text \"1\" 0,507", "Text \"\x80\" 10,506", "Text \"0.1000\" 19,500"}));

    s.blocks = {ToleranceBlock(8, 8, 0, 200, 3)};
    r.Draw(s);
    // Two lines after the text: 0 + 5 - 2 - 8 = -5 and 0 + 2 + 5 = 7 above the line.
    EXPECT_EQ(r.Texts(), (Calls{"Text \"1\" 0,507", "Text \" 0\" 19,495", "Text \"+0.2\" 10,511"}));

    s.blocks = {ToleranceBlock(8, 8, 300, -200, 3)};
    r.Draw(s);
    EXPECT_EQ(r.Texts(),
              (Calls{"Text \"1\" 0,507", "Text \"-0.3\" 10,499", "Text \"-0.2\" 10,511"}));

    s.blocks.clear(); // no tolerance block: the text alone
    r.Draw(s);
    EXPECT_EQ(r.Texts(), Calls{"Text \"1\" 0,507"});
}

TEST(LinearDimension, Limits) {
    DimensionSpec s = WithStoredText(Horizontal(), "II");
    s.AddString("I");
    s.points[1].flags |= kSecondText;
    s.flags = 0x0180;
    s.textLift = 5;
    s.blocks = {ToleranceBlock(8, 8, 100, 100, 3)}; // not drawn: limits replace the tolerance
    DimensionRun r(100);
    r.Draw(s);
    // The second text on the line, the first one text height + lift above it.
    EXPECT_EQ(r.Texts(), (Calls{"Text \"I\" 0,505", "Text \"II\" 0,520"}));

    s.flags = 0x0080; // without bit 8 the second text is not shown
    s.blocks.clear();
    r.Draw(s);
    EXPECT_EQ(r.Texts(), Calls{"Text \"II\" 0,505"});
}

TEST(LinearDimension, DiameterSignUnderlineAndTextColour) {
    DimensionSpec s = WithStoredText(Horizontal(), "I");
    s.terminatorFlags = 0x1000;
    s.flags2 = 0x0004;
    s.textFlags = 0x0020;
    s.textColor = 3;
    s.textLift = 20;
    DimensionRun r(100);
    r.Draw(s);
    EXPECT_EQ(r.Texts(), (Calls{"Text \"\xB4\" 0,524", "Text \"I\" 10,520"}));
    // The underline runs under both, half the lift above the line.
    EXPECT_EQ(r.Picture().back(), "DrawLine 101 0 510 20 510");
    const Calls colours = r.cb.CallsStartingWith("Set");
    const Calls expected{"SetFillColor 101 0x00FFFFFF", // the dispatcher's fill colour
                         "SetLineColor 101 0x00FFFFFF", // the element colour
                         "SetLineColor 101 0x000000FF", // the text colour...
                         "SetFillColor 101 0x000000FF", "SetLineStyle 101 0", "SetLineStyle 101 0",
                         "SetLineColor 101 0x00FFFFFF", // ...and back
                         "SetFillColor 101 0x00FFFFFF"};
    EXPECT_EQ(colours, expected);
}

TEST(LinearDimension, PointFlagSuppressesOnlyItsWitnessLine) {
    DimensionSpec s = Horizontal();
    s.points[0].flags = kNoWitness;
    DimensionRun r(100);
    Calls drawn = r.Draw(s);
    EXPECT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0], "DrawLine 101 0 500 1000 500");
    EXPECT_EQ(drawn[3], "DrawLine 101 1000 50 1000 600");

    s.points[0].flags = 0;
    s.points[1].flags = kNoWitness;
    drawn = r.Draw(s);
    EXPECT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0], "DrawLine 101 0 50 0 600");
    EXPECT_EQ(drawn[4], "Text \"10\" 0,507");
}

TEST(LinearDimension, ChainsShareOneDimensionLine) {
    // Three points on one side: the second dimension's line is the first one's, its h the
    // distance from point 1 to that line; its text stands at point 2's offset from point 1.
    DimensionSpec s = Horizontal();
    s.points = {PlainPoint(0, 0, 0, 500), PlainPoint(1000, 200, 0, 100),
                PlainPoint(2500, 100, 0, 200)};
    DimensionRun r(100);
    EXPECT_EQ(r.Draw(s), (Calls{"DrawLine 101 0 50 0 600", "DrawLine 101 0 500 1000 500",
                                "DrawPolyline 101 3 19,503 0,500 19,496",
                                "DrawPolyline 101 3 980,496 1000,500 980,503",
                                "DrawLine 101 1000 250 1000 600", "Text \"10\" 100,507",
                                "DrawLine 101 1000 250 1000 600", "DrawLine 101 1000 500 2500 500",
                                "DrawPolyline 101 3 1019,503 1000,500 1019,496",
                                "DrawPolyline 101 3 2480,496 2500,500 2480,503",
                                "DrawLine 101 2500 150 2500 600", "Text \"15\" 1200,507"}));
}

TEST(LinearDimension, ChainsAcrossTheLineReachOverIt) {
    // Point 1 lies above the dimension line, points 0 and 2 below it. The line carried to
    // the second dimension lies below point 1 (a negative h), and the witness lines from
    // the far side of the line reach one extension over it: to 400 from above, to 600
    // from below (not back at 400, short of the line). Point 1's witness lines start one
    // witness offset below it, towards the line, at 750 (not above it at 850).
    DimensionSpec s = Horizontal();
    s.points = {PlainPoint(0, 0, 0, 500), PlainPoint(1000, 800), PlainPoint(2000, 0)};
    DimensionRun r(100);
    EXPECT_EQ(r.Draw(s), (Calls{"DrawLine 101 0 50 0 600", "DrawLine 101 0 500 1000 500",
                                "DrawPolyline 101 3 19,503 0,500 19,496",
                                "DrawPolyline 101 3 980,496 1000,500 980,503",
                                "DrawLine 101 1000 750 1000 400", "Text \"10\" 0,507",
                                "DrawLine 101 1000 750 1000 400", "DrawLine 101 1000 500 2000 500",
                                "DrawPolyline 101 3 1019,503 1000,500 1019,496",
                                "DrawPolyline 101 3 1980,496 2000,500 1980,503",
                                "DrawLine 101 2000 50 2000 600", "Text \"10\" 1000,507"}));
}

TEST(LinearDimension, NegativeOffsetPutsTheLineBelow) {
    DimensionSpec s = Horizontal();
    s.points[0].offset = -500;
    DimensionRun r(100);
    const Calls drawn = r.Draw(s);
    ASSERT_EQ(drawn.size(), 6u);
    // The witness lines start one witness offset below the points, towards the line.
    EXPECT_EQ(drawn[0], "DrawLine 101 0 -50 0 -600");
    EXPECT_EQ(drawn[1], "DrawLine 101 0 -500 1000 -500");
    EXPECT_EQ(drawn[4], "DrawLine 101 1000 -50 1000 -600");
    EXPECT_EQ(drawn[5], "Text \"10\" 0,-492");
}

TEST(LinearDimension, CrossingAVerticalPairOnATurnedAxis) {
    // An axis at 45 degrees measuring (0, 0) to (0, 1000): the dimension line at 300 along
    // the turned y axis passes between the points (point 1 lies at 707 along it). The
    // second witness line runs from point 1 over the line and one extension beyond, to 200
    // along the axis: (358, 641), from one witness offset short of point 1 towards the line,
    // (35, 964). Were the vertical pair taken as never crossed, it would end at 400, at
    // (217, 782), short of the dimension line.
    DimensionSpec s = Horizontal();
    s.rotation = {1518500250, -1518500250, 1518500250, 1518500250};
    s.points = {PlainPoint(0, 0, 0, 300), PlainPoint(0, 1000)};
    DimensionRun r(100);
    const Calls drawn = r.Draw(s);
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[1], "DrawLine 101 -212 212 287 712");
    EXPECT_EQ(drawn[4], "DrawLine 101 35 964 358 641");
}

TEST(LinearDimension, ShortChainsDrawNothing) {
    struct Case {
        const char* name;
        std::vector<DimPoint> points;
        std::size_t dimensions; // texts drawn
    } const cases[] = {
        {"no point", {}, 0},
        {"one point", {PlainPoint(0, 0, 0, 500)}, 0},
        {"a zero-length segment ends the chain",
         {PlainPoint(0, 0, 0, 500), PlainPoint(1000, 0), PlainPoint(1000, 0), PlainPoint(2000, 0)},
         1},
        {"a zero-length first segment draws nothing",
         {PlainPoint(5, 5, 0, 500), PlainPoint(5, 5, 9), PlainPoint(2000, 0)},
         0},
    };
    for (const auto& c : cases) {
        DimensionSpec s = Horizontal();
        s.points = c.points;
        DimensionRun r(100);
        EXPECT_EQ(r.Dispatch(Dimension(s)), 0) << c.name;
        EXPECT_EQ(r.Texts().size(), c.dimensions) << c.name;
        if (c.dimensions == 0) {
            EXPECT_TRUE(r.Picture().empty()) << c.name;
        }
    }
}

TEST(LinearDimension, ThreeDModelsKeepTheDepth) {
    DimensionSpec s = Horizontal();
    s.rotation = {0x7FFFFFFF, 0, 0, 0}; // the quaternion of no turn
    s.points = {PlainPoint(0, 0, 40, 500), PlainPoint(1000, 0, 40)};
    DimensionRun r(100, true);
    r.sc.SetDoubleOutput(true);
    r.Draw(s);
    const Calls lines = r.cb.CallsStartingWith("DrawLine3D");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "DrawLine3D 101 0 50 40 0 600 40");
    EXPECT_EQ(lines[1], "DrawLine3D 101 0 500 40 1000 500 40");
    EXPECT_EQ(lines[2], "DrawLine3D 101 1000 50 40 1000 600 40");
}

} // namespace
