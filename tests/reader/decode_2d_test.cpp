// The 2-D element decoders, each through a whole pass over a builder design.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dgn_parser.h"
#include "pass_run.h"

namespace {

using dgntest::Calls;
using dgntest::Design2D;
using dgntest::Element;
using dgntest::PassRun;

// A line string whose count word says `count` while it holds the given vertices.
Element WithCount(Element e, std::uint16_t count) {
    return e.SetWord(18, count);
}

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

TEST(Decode2D, LongestLineStringTheBufferHolds) {
    std::vector<dgntest::Point2> vertices(1019);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {static_cast<int32_t>(i), 1};
    PassRun r(Design2D({dgntest::LineString2D(vertices)}));
    const Calls lines = r.cb.CallsStartingWith("DrawPolyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("DrawPolyline 101 1019 0,1 1,1", 0), 0u);
    EXPECT_NE(lines[0].find(" 1018,1"), std::string::npos);
}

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

TEST(Decode2D, TextPlacementAndColour) {
    // Multipliers of 1000 give 6.5 units of width and height; the text's colour is sent
    // as the fill colour before the bracket.
    PassRun r(Design2D({dgntest::Text2D({100, 200}, "I", 0.0, 1000, 2000).Symbology(3)}));
    EXPECT_EQ(r.Drawn(), (Calls{"SetFillColor 101 0x000000FF", "BeginText 101 \"I\" 0 12 0",
                                "DrawLine 101 100 200 100 212", "EndText 101 \"I\""}));
}

TEST(Decode2D, TextRotation) {
    PassRun r(Design2D({dgntest::Text2D({0, 0}, "I", 90.0, 1000, 1000)}));
    // Height 6.5 turned a quarter turn: the stroke runs from the origin to (-6.5, 0).
    EXPECT_EQ(r.cb.CallsStartingWith("DrawLine"), Calls{"DrawLine 101 0 0 -6 0"});
}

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

TEST(Decode2D, TextDecoderLeavesTheElementUntouched) {
    dgntest::RecordingCallback cb;
    CDgnParser parser;
    parser.callback = &cb;
    parser.ResetForFile();
    CDgnScaleContext sc(nullptr);
    sc.callback = &cb;
    // A count of 255 over six characters held: the element ends on a word boundary.
    const auto bytes = dgntest::Text2D({0, 0}, "HELLOX").SetWord(29, 255).ToBytes();
    DgnElementBuffer buffer;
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
