// The 2-D element decoders, each through a whole pass over a builder design.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dgn_parser.h"
#include "direct_run.h"
#include "parser_probe.h"
#include "pass_run.h"

namespace {

using dgntest::Calls;
using dgntest::Design2D;
using dgntest::Element;
using dgntest::PassRun;

// A closed ring whose fifth vertex repeats the first. The text form below must match it point for
// point, since expected calls are built by putting a slot name and the parser number 101 in front
// of that text.
const std::vector<dgntest::Point2> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
const char* const kSquareText = "5 0,0 10,0 10,10 0,10 0,0";

// A line string whose count word says `count` while it holds the given vertices.
Element WithCount(Element e, std::uint16_t count) {
    // Word 18 is read as a signed 16-bit count, so 0xFFFF is -1 and draws nothing. The vertices
    // stay as built, which lets a test make the count disagree with what the element holds: 500
    // over two held vertices is cut back to two.
    return e.SetWord(18, count);
}

// A curve loses its first two and last two vertices, so 8 vertices draw numbers 2 to 5, 5 draw the
// single vertex 2, and 4 draw nothing. One remaining point goes out through DrawPoint, not as a
// polyline of one. The count is cut to the held vertices before this trimming: six vertices under
// a claimed 300 draw vertices 2 and 3.
TEST(Decode2D, LinesStringsAndCurves) {
    struct Case {
        const char* name;
        Element element;
        Calls drawn;
    } const cases[] = {
        {"line", dgntest::Line2D({0, 0}, {10, -20}), {"DrawLine 101 0 0 10 -20"}},
        {"line string",
         dgntest::LineString2D({{0, 0}, {10, 0}, {10, 10}}),
         {"DrawPolyline 101 3 0,0 10,0 10,10"}},
        {"line string of one vertex", dgntest::LineString2D({{5, 6}}), {"DrawPoint 101 5 6"}},
        {"line string of no vertex", dgntest::LineString2D({}), {}},
        {"negative count", WithCount(dgntest::LineString2D({{1, 1}, {2, 2}}), 0xFFFF), {}},
        {"count past the vertices held",
         WithCount(dgntest::LineString2D({{1, 1}, {2, 2}}), 500),
         {"DrawPolyline 101 2 1,1 2,2"}},
        {"coordinates at the ends of the 32-bit range",
         dgntest::LineString2D({{-2147483647, 2147483647}, {2147483647, -2147483648}}),
         {"DrawPolyline 101 2 -2147483647,2147483647 2147483647,-2147483648"}},
        {"curve of 8 vertices",
         dgntest::Curve2D({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}),
         {"DrawPolyline 101 4 2,2 3,3 4,4 5,5"}},
        {"curve of 5 vertices",
         dgntest::Curve2D({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}),
         {"DrawPoint 101 2 2"}},
        {"curve of 4 vertices", dgntest::Curve2D({{0, 0}, {1, 1}, {2, 2}, {3, 3}}), {}},
        {"curve claiming more than it holds",
         WithCount(dgntest::Curve2D({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}), 300),
         {"DrawPolyline 101 2 2,2 3,3"}},
    };
    for (const auto& c : cases) {
        PassRun r(Design2D({c.element}));
        EXPECT_EQ(r.read, S_OK) << c.name;
        EXPECT_EQ(r.Drawn(), c.drawn) << c.name;
    }
}

// The vertices start after 19 words and take 4 words each, so 1,019 of them need 19 + 4,076 =
// 4,095 of the buffer's 4,096 words; one more would need 4,099. The number must follow any change
// of the buffer size.
TEST(Decode2D, LongestLineStringTheBufferHolds) {
    std::vector<dgntest::Point2> vertices(1019);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {static_cast<int32_t>(i), 1};
    PassRun r(Design2D({dgntest::LineString2D(vertices)}));
    const Calls lines = r.cb.CallsStartingWith("DrawPolyline");
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // The search for vertex 1,018 below then shows that the string was drawn to its end.
    EXPECT_EQ(lines[0].rfind("DrawPolyline 101 1019 0,1 1,1", 0), 0u);
    EXPECT_NE(lines[0].find(" 1018,1"), std::string::npos);
}

// The result of drawing a line is dropped, while strings and curves hand the failure up until
// DgnReadDesign returns the same E_ABORT. In the line case the design's closing line shares the
// failing slot, so two calls there show that the pass went on past the first failure.
TEST(Decode2D, FailedDrawingEndsThePassExceptForALine) {
    struct Case {
        const char* name;
        Element element;
        const char* slot;
        HRESULT read;
    } const cases[] = {
        {"line", dgntest::Line2D({0, 0}, {1, 1}), "DrawLine", S_OK},
        {"line string", dgntest::LineString2D({{0, 0}, {1, 1}}), "DrawPolyline", E_ABORT},
        {"curve", dgntest::Curve2D({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}),
         "DrawPolyline", E_ABORT},
    };
    for (const auto& c : cases) {
        dgntest::RecordingCallback cb;
        cb.failSlot[c.slot] = E_ABORT;
        std::uint32_t parser = 0;
        ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
        const DgnHandle file =
            cb.AddFile(Design2D({c.element, dgntest::Line2D({5, 5}, {6, 6})}).ToBytes());
        EXPECT_EQ(DgnReadDesign(parser, file, nullptr), c.read) << c.name;
        EXPECT_EQ(cb.Count(c.slot), c.read == S_OK ? 2u : 1u) << c.name;
        DgnDestroyParser(parser);
    }
}

// A solid fill needs both a fill linkage and the view's fill flag; without either the shape is an
// outline. The colour lock suppresses SetFillColor but not the polygon, which then takes the
// colour already set. An association linkage sets the same linkage bit and must not be taken for a
// fill.
TEST(Decode2D, Shapes) {
    struct Case {
        const char* name;
        Element element;
        bool viewFill, colorLocked;
        Calls drawn;
    } const cases[] = {
        {"outline",
         dgntest::Shape2D(kSquare),
         true,
         false,
         {std::string("DrawPolyline 101 ") + kSquareText}},
        {"solid fill",
         dgntest::Shape2D(kSquare).Linkage(dgntest::FillColorLinkage(3)),
         true,
         false,
         {"SetFillColor 101 0x000000FF", std::string("DrawPolygon 101 ") + kSquareText}},
        {"fill not shown",
         dgntest::Shape2D(kSquare).Linkage(dgntest::FillColorLinkage(3)),
         false,
         false,
         {std::string("DrawPolyline 101 ") + kSquareText}},
        {"colour locked",
         dgntest::Shape2D(kSquare).Linkage(dgntest::FillColorLinkage(3)),
         true,
         true,
         {std::string("DrawPolygon 101 ") + kSquareText}},
        {"linkage bit without a fill linkage",
         dgntest::Shape2D(kSquare).Linkage(dgntest::AssocIdLinkage(5)),
         true,
         false,
         {std::string("DrawPolyline 101 ") + kSquareText}},
        {"no vertices",
         dgntest::Shape2D({}).Linkage(dgntest::FillColorLinkage(3)),
         true,
         false,
         {}},
        {"count past what is held",
         WithCount(dgntest::Shape2D({{1, 1}, {2, 2}, {3, 1}}), 900),
         true,
         false,
         {"DrawPolyline 101 3 1,1 2,2 3,1"}},
    };
    for (const auto& c : cases) {
        dgntest::DirectRun r;
        DgnParserProbe::Design(r.parser).viewFill = c.viewFill ? 1 : 0;
        r.sc.colorLocked = c.colorLocked ? 1 : 0;
        EXPECT_GE(r.Dispatch(c.element), 0) << c.name;
        EXPECT_EQ(r.Drawn(), c.drawn) << c.name;
    }
}

TEST(Decode2D, HatchedShape) {
    // Weight 0 for the hatch lines, the shape's weight again for its outline.
    PassRun r(Design2D({dgntest::Shape2D(kSquare).Level(1).Symbology(0, 3).Linkage(
        dgntest::HatchLinkage(0x1B83, 4.0, 0.0))}));
    const Calls& calls = r.cb.Calls();
    const Calls tail = r.From("SetLineWeight 101 0");
    ASSERT_GE(tail.size(), 5u);
    const Calls expected = {"SetLineWeight 101 0",
                            "DrawLine 101 0 4 10 4",
                            "DrawLine 101 0 8 10 8",
                            "SetLineWeight 101 3",
                            std::string("DrawPolyline 101 ") + kSquareText,
                            "EndBlock 101"};
    // The header's own pen state sent weight 0 before; the hatch's is the last one.
    EXPECT_EQ(Calls(calls.end() - 6, calls.end()), expected);
}

TEST(Decode2D, HatchWeightRestoredOnlyWhenOneWasSent) {
    // A shape on level 0 sends no pen state; with no weight sent before, the hatch's
    // weight 0 is not "restored" to -1, and the next element sends its own weight again.
    dgntest::DirectRun r;
    r.Dispatch(dgntest::Shape2D(kSquare).Linkage(dgntest::HatchLinkage(0x1B83, 4.0, 0.0)));
    EXPECT_EQ(r.cb.CallsStartingWith("SetLineWeight"), Calls{"SetLineWeight 101 0"});
    // The value -1 means that no weight is recorded as sent. The hatch's 0 is not remembered as
    // the pen's weight, so the line below, whose own weight is 0 too, sends it once more: hence
    // the two equal entries.
    EXPECT_EQ(DgnParserProbe::LastWeight(r.parser), -1);
    r.Dispatch(dgntest::Line2D({0, 0}, {1, 1}).Level(2));
    EXPECT_EQ(r.cb.CallsStartingWith("SetLineWeight"),
              (Calls{"SetLineWeight 101 0", "SetLineWeight 101 0"}));
    EXPECT_EQ(r.cb.Count("SetLineWidth"), 1u);
}

// Noise is told apart from real fractions: 99.99999999999994 becomes 100, where plain truncation
// would give 99, while 99.5 becomes 99 and -7.5 becomes -7, toward zero. Angles go in as degrees
// and come out as radians, so 90 is sent as 1.570796327. The last number of DrawEllipse is 1 for
// the filled ellipse and 0 for the others.
TEST(Decode2D, ArcsAndEllipses) {
    struct Case {
        const char* name;
        Element element;
        bool native;
        Calls drawn;
    } const cases[] = {
        {"quarter arc, native",
         dgntest::Arc2D(100, 200, 50, 20, 0, 90),
         true,
         {"DrawArc 101 100 200 50 20 0 1.570796327 0"}},
        {"sweep 0 is a full ellipse, offered as one",
         dgntest::Arc2D(100, 200, 50, 20, 0, 0),
         true,
         {"DrawEllipse 101 100 200 50 20 0 0"}},
        {"ellipse, native",
         dgntest::Ellipse2D(1, 2, 30, 10, 90),
         true,
         {"DrawEllipse 101 1 2 30 10 1.570796327 0"}},
        {"filled ellipse, native",
         dgntest::Ellipse2D(1, 2, 30, 10).Symbology(1).Linkage(dgntest::FillColorLinkage(3)),
         true,
         {"SetFillColor 101 0x000000FF", "DrawEllipse 101 1 2 30 10 0 1"}},
        // Sizes and centres within noise of an integer are that integer.
        {"axes and centre a hair from integers",
         dgntest::Ellipse2D(-7.999999999999999, 2, 99.99999999999994, 49.999999999999996),
         true,
         {"DrawEllipse 101 -8 2 100 50 0 0"}},
        {"genuine fractions truncate",
         dgntest::Ellipse2D(-7.5, 2.9, 99.5, 49.9),
         true,
         {"DrawEllipse 101 -7 2 99 49 0 0"}},
        {"arc axes a hair below integers",
         dgntest::Arc2D(100, 200, 99.99999999999994, 19.999999999999996, 0, 90),
         true,
         {"DrawArc 101 100 200 100 20 0 1.570796327 0"}},
        {"hatched ellipse draws no hatch",
         dgntest::Ellipse2D(1, 2, 30, 10).Linkage(dgntest::HatchLinkage(0x1B83, 4.0, 0.0)),
         true,
         {"DrawEllipse 101 1 2 30 10 0 0"}},
    };
    for (const auto& c : cases) {
        PassRun r(Design2D({c.element}), c.native ? DGN_OPTION_NATIVE_ARCS : 0u);
        EXPECT_EQ(r.read, S_OK) << c.name;
        EXPECT_EQ(r.Drawn(), c.drawn) << c.name;
    }
}

// Without the native option a curve is broken into chords. A full turn in 6-degree steps gives 61
// points from 0 to 360, and the end angle is then added once more, which makes 62. The prefix
// DrawPoly matches polylines and polygons alike, so a single match also shows that the filled
// ellipse gets no separate outline.
TEST(Decode2D, StrokedArcsAndEllipses) {
    PassRun arc(Design2D({dgntest::Arc2D(0, 0, 100, 100, 0, 0)}));
    const Calls lines = arc.cb.CallsStartingWith("DrawPoly");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("DrawPolyline 101 62 100,0 ", 0), 0u);   // 6-degree steps
    EXPECT_EQ(lines[0].substr(lines[0].size() - 12), " 100,0 100,0"); // twice at 360 degrees

    PassRun filled(
        Design2D({dgntest::Ellipse2D(0, 0, 100, 50).Linkage(dgntest::FillColorLinkage(3))}));
    const Calls polygons = filled.cb.CallsStartingWith("DrawPoly");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].rfind("DrawPolygon 101 62 100,0 ", 0), 0u);
}

TEST(Decode2D, FilledEllipseIgnoresTheColourLock) {
    // Filled in its own colour, under an instance's colour lock too.
    for (bool locked : {false, true}) {
        dgntest::DirectRun r;
        r.sc.colorLocked = locked ? 1 : 0;
        r.Dispatch(dgntest::Ellipse2D(0, 0, 10, 10).Linkage(dgntest::FillColorLinkage(3)));
        // Here an ellipse differs from a shape: the lock stops a shape's fill colour from being
        // sent, but the ellipse's colour goes out in both rounds of the loop.
        EXPECT_EQ(r.cb.CallsStartingWith("SetFillColor"), Calls{"SetFillColor 101 0x000000FF"})
            << locked;
        EXPECT_EQ(r.cb.Count("DrawPolygon"), 1u) << locked;
    }
}

// The ellipse plays two parts: it is drawn at once as an outline, and its points become the second
// ring of the group, after the square. The multi-polygon goes out when the group ends, hence the
// order of the two calls. The first stroked point is the centre plus the first axis, (5 + 2, 5).
TEST(Decode2D, HoleEllipseOfAGroupIsARingAndAnOutline) {
    dgntest::Design d = Design2D(std::vector<Element>{});
    const Element outer = dgntest::Shape2D(kSquare).Linkage(dgntest::FillColorLinkage(5));
    const Element hole = dgntest::Ellipse2D(5, 5, 2, 2).Hole();
    // The group is put together by hand, so the header's component words must be the sum of the
    // lengths of the two elements that follow, and both must carry the complex bit to belong to
    // it.
    d.Add(dgntest::CellHeader2D("HOLES", {0, 0})
              .Hole()
              .ComponentWords(static_cast<std::uint32_t>(outer.WordCount() + hole.WordCount())));
    d.Add(Element(outer).Complex());
    d.Add(Element(hole).Complex());
    PassRun r(d);
    const Calls drawn = r.cb.CallsStartingWith("DrawPoly");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].rfind("DrawPolyline 101 62 7,5 ", 0), 0u); // the outline
    EXPECT_EQ(
        drawn[1].rfind(std::string("DrawPolyPolygon 101 2 [0,0 10,0 10,10 0,10 0,0] [7,5 "), 0),
        0u);
}

// A record holds x, y, z triples, with z 0 in 2-D, under the element's type number. An arc stores
// its centre, axes and angles, the angles in 1/360,000 of a degree: a start of 10 is 3,600,000,
// and a sweep of 0 is stored as the full turn, 129,600,000.
TEST(Decode2D, AssociationRecords) {
    struct Case {
        const char* name;
        Element element;
        std::uint32_t type;
        std::vector<std::int32_t> points; // x, y, z triples
    } const cases[] = {
        {"line", dgntest::Line2D({1, 2}, {3, 4}), 3, {1, 2, 0, 3, 4, 0}},
        {"line string",
         dgntest::LineString2D({{1, 2}, {3, 4}, {5, 6}}),
         4,
         {1, 2, 0, 3, 4, 0, 5, 6, 0}},
        {"shape", dgntest::Shape2D({{1, 2}, {3, 4}, {1, 2}}), 6, {1, 2, 0, 3, 4, 0, 1, 2, 0}},
        {"arc of sweep 0",
         dgntest::Arc2D(100.7, -200.7, 50.9, 20, 10, 0),
         16,
         {100, -200, 0, 50, 20, 0, 3600000, 129600000, 0}},
        {"ellipse", dgntest::Ellipse2D(7, 8, 30, 10), 15, {7, 8, 0, 30, 10, 0}},
        {"ellipse with axes a hair below integers",
         dgntest::Ellipse2D(7, 8, 99.99999999999994, 9.999999999999998),
         15,
         {7, 8, 0, 100, 10, 0}},
        {"cell", dgntest::CellHeader2D("C", {-5, 6}), 2, {-5, 6, 0}},
    };
    for (const auto& c : cases) {
        dgntest::DirectRun r;
        Element e = c.element;
        r.Dispatch(e.Linkage(dgntest::AssocIdLinkage(77)));
        std::uint32_t count = 0, type = 0;
        const std::int32_t* points = nullptr;
        // This has to succeed before the points are read, since the pointer starts as null. The
        // count is in points, so the comparison below spans 3 * count integers.
        ASSERT_EQ(r.parser.FindAssocRecord(77, &count, &points, &type), 1) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(std::vector<std::int32_t>(points, points + 3 * count), c.points) << c.name;
    }
    // Curves and texts register nothing, nor does an element without the linkage bit.
    for (Element e :
         {dgntest::Curve2D({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}), dgntest::Text2D({0, 0}, "A"),
          dgntest::Line2D({0, 0}, {1, 1}).LinkageBit(false)}) {
        dgntest::DirectRun r;
        r.Dispatch(e.Linkage(dgntest::AssocIdLinkage(77)));
        EXPECT_EQ(r.parser.FindAssocRecord(77, nullptr, nullptr, nullptr), 0);
    }
}

TEST(Decode2D, TextPlacementAndColour) {
    // Multipliers of 1000 give 6.5 units of width and height; the text's colour is sent
    // as the fill colour before the bracket.
    PassRun r(Design2D({dgntest::Text2D({100, 200}, "I", 0.0, 1000, 2000).Symbology(3)}));
    EXPECT_EQ(r.Drawn(), (Calls{"SetFillColor 101 0x000000FF", "BeginText 101 \"I\" 0 12 0",
                                "DrawLine 101 100 200 100 212", "EndText 101 \"I\""}));
}

// A positive angle turns the text counter-clockwise, which lays the upright stroke along the
// negative x axis. Its end at -6.5 is cut toward zero, to -6 and not -7.
TEST(Decode2D, TextRotation) {
    PassRun r(Design2D({dgntest::Text2D({0, 0}, "I", 90.0, 1000, 1000)}));
    // Height 6.5 turned a quarter turn: the stroke runs from the origin to (-6.5, 0).
    EXPECT_EQ(r.cb.CallsStartingWith("DrawLine"), Calls{"DrawLine 101 0 0 -6 0"});
}

// The count sits in word 29 and the characters follow from word 30. The words to follow leave out
// the first two words, so 27 makes an element of 29 words whose count lies just outside it, and
// the text is empty. Even an empty text gets its bracket, so EndText is there to compare in these
// rows.
TEST(Decode2D, TextTakesOnlyTheCharactersItHolds) {
    struct Case {
        const char* name;
        Element element;
        const char* text;
    } const cases[] = {
        {"count as stored", dgntest::Text2D({0, 0}, "ABC"), "ABC"},
        {"count shorter than the bytes", dgntest::Text2D({0, 0}, "ABCD").SetWord(29, 2), "AB"},
        // Count 255 with four bytes held: the text ends where the element does.
        {"count past the element", dgntest::Text2D({0, 0}, "ABCD").SetWord(29, 255), "ABCD"},
        {"no characters", dgntest::Text2D({0, 0}, ""), ""},
        {"element ends before the count", dgntest::Text2D({0, 0}, "AB").WordsToFollow(27), ""},
    };
    for (const auto& c : cases) {
        PassRun r(Design2D({c.element}));
        EXPECT_EQ(r.cb.CallsStartingWith("EndText"),
                  Calls{std::string("EndText 101 \"") + c.text + "\""})
            << c.name;
    }
}

TEST(Decode2D, SixteenBitTextIsNamedWholeByItsCodes) {
    // Zero bytes inside the element's characters cut nothing; the marker draws nothing.
    PassRun r(Design2D({dgntest::Text2D({100, 0}, dgntest::WideText({0xA6B9, ' ', 'I', 0xB9CF}),
                                        0.0, 1000, 1000)}));
    EXPECT_EQ(r.cb.CallsStartingWith("BeginText"),
              Calls{"BeginText 101 \"\xA6\xB9 I\xB9\xCF\" 0 6 0"});
    EXPECT_EQ(r.cb.CallsStartingWith("DrawLine"), Calls{"DrawLine 101 113 0 113 6"});
    EXPECT_EQ(r.cb.CallsStartingWith("EndText"), Calls{"EndText 101 \"\xA6\xB9 I\xB9\xCF\""});
}

TEST(Decode2D, TextDecoderLeavesTheElementUntouched) {
    dgntest::RecordingCallback cb;
    CDgnParser parser;
    parser.SetCallback(&cb);
    parser.ResetForFile();
    CDgnScaleContext sc(nullptr);
    sc.callback = &cb;
    // A count of 255 over six characters held: the element ends on a word boundary.
    const auto bytes = dgntest::Text2D({0, 0}, "HELLOX").SetWord(29, 255).ToBytes();
    DgnElementBuffer buffer;
    // The pattern fills the whole buffer before the element is copied in, so the comparison after
    // decoding also covers the bytes behind the element: a terminator written after the last
    // character would show at byte 66.
    std::fill(std::begin(buffer.bytes), std::end(buffer.bytes), std::uint8_t{0xAA});
    std::copy(bytes.begin(), bytes.end(), buffer.bytes);
    const std::vector<std::uint8_t> before(std::begin(buffer.bytes), std::end(buffer.bytes));
    const int words = static_cast<int>(bytes.size() / 2);
    EXPECT_EQ(parser.DecodeText2D(sc, buffer.View(words)), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(std::begin(buffer.bytes), std::end(buffer.bytes)), before);
    // The bytes past the element (0xAA here) never reach the text.
    EXPECT_EQ(cb.CallsStartingWith("EndText"), Calls{"EndText 0 \"HELLOX\""});
}

} // namespace
