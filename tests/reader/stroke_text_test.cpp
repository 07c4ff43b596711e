// Text drawing in the built-in stroke font: the bracket, glyph placement and advances,
// the byte-to-glyph rule, rotation and the 3-D route.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dgn_builder.h"
#include "dgn_parser.h"
#include "parser_probe.h"
#include "recording_callback.h"

namespace {

using Calls = std::vector<std::string>;

// Joins a parser, its scale context and a recording callback, with one block already open, so that
// each test can draw a text and compare the recorded calls. The callback is declared before the
// parser and so is destroyed after it; the parser's pointer to it stays valid throughout.
struct TextRun {
    dgntest::RecordingCallback cb;
    CDgnParser parser;
    CDgnScaleContext sc{nullptr};

    explicit TextRun(bool is3D = false, bool doubleOutput = false) {
        parser.SetCallback(&cb);
        sc.callback = &cb;
        sc.is3D = is3D ? 1 : 0;
        sc.SetDoubleOutput(doubleOutput);
        // Puts the handle of the open block into sc.block; it is the 101 in the expected calls.
        cb.BeginBlock(&sc.block, 1, "Master", nullptr);
        // BeginBlock is recorded too. Clearing it makes calls[0] the first call of the text
        // itself.
        cb.ClearCalls();
    }
    // Returns everything recorded since construction, not just this text's calls, so a second Draw
    // on the same run returns both texts. The text goes in by c_str() and therefore ends at its
    // first zero byte; DrawCounted is for texts that hold zeros.
    Calls Draw(const std::string& text, double width = 10, double height = 10,
               const double origin[3] = nullptr, const double* matrix = nullptr, int font = 0) {
        static const double zero[3] = {0, 0, 0};
        static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        EXPECT_EQ(parser.DrawStrokeText(sc, origin ? origin : zero, matrix ? matrix : identity,
                                        width, height, font, text.c_str()),
                  0);
        // The block stays open for the next string; the text brackets must balance.
        for (const auto& error : cb.BracketErrors())
            EXPECT_NE(error.find("block(s) left open"), std::string::npos) << error;
        return cb.Calls();
    }
    // A text given with its byte count, as the text decoders give theirs (16-bit texts
    // hold zero bytes).
    Calls DrawCounted(const std::string& text, double width = 10, double height = 10) {
        static const double zero[3] = {0, 0, 0};
        static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        EXPECT_EQ(
            parser.DrawStrokeText(sc, zero, identity, width, height, 0, text.data(), text.size()),
            0);
        return cb.Calls();
    }
    // The prefix also matches DrawLine3D, so in a 3-D run with double output this returns the 3-D
    // strokes too.
    Calls Lines() const { return cb.CallsStartingWith("DrawLine"); }
};

TEST(StrokeText, BracketAndSolidStyleAroundTheStrokes) {
    TextRun r;
    const Calls calls = r.Draw("AB", 10, 10);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "SetLineStyle 101 0");
    // The 10 is the text height, as the test with width 20 and height 4 shows. The style call
    // comes before the bracket opens, not inside it.
    EXPECT_EQ(calls[1], "BeginText 101 \"AB\" 0 10 0");
    EXPECT_EQ(calls.back(), "EndText 101 \"AB\"");
    EXPECT_EQ(r.Lines().size(), 6u + 10u); // A has six strokes, B ten
}

TEST(StrokeText, GlyphsArePlacedAndTruncated) {
    TextRun r;
    r.Draw("AB", 10, 10);
    const Calls lines = r.Lines();
    ASSERT_EQ(lines.size(), 16u);
    const Calls a(lines.begin(), lines.begin() + 6);
    EXPECT_EQ(a, (Calls{"DrawLine 101 0 0 0 7", "DrawLine 101 0 7 2 10", "DrawLine 101 2 10 5 10",
                        "DrawLine 101 5 10 7 7", "DrawLine 101 7 7 7 0",
                        "DrawLine 101 0 3 7 3"})); // the crossbar: 3.75 and 7.5 truncated
    // Index 6 follows A's six strokes. A advances 1.0 of the width, so B's left edge lies at x =
    // 10.
    EXPECT_EQ(lines[6], "DrawLine 101 10 5 15 5"); // B starts one full advance on
}

TEST(StrokeText, AdvancesByWidthClass) {
    struct Case {
        const char* name;
        std::string text;
        double width;
        std::string firstStrokeOfLast; // the first stroke of the last glyph
    } const cases[] = {
        {"I advances 0.4", "I1", 10, "DrawLine 101 4 7 6 10"},
        {"a control byte advances like a space", "\x01I", 10, "DrawLine 101 10 0 10 10"},
        {"a space advances 1.0", " I", 10, "DrawLine 101 10 0 10 10"},
        {"byte 0xFF draws nothing and advances 1.0", "\xFFI", 10, "DrawLine 101 10 0 10 10"},
        {"the advance scales with the width", "II", 20, "DrawLine 101 8 0 8 10"},
    };
    for (const auto& c : cases) {
        TextRun r;
        r.Draw(c.text, c.width, 10);
        const Calls lines = r.Lines();
        // With an empty list the unsigned subtraction below would wrap round and index far outside
        // the vector.
        ASSERT_FALSE(lines.empty()) << c.name;
        const std::size_t lastGlyphStrokes = c.text.back() == '1' ? 3 : 1;
        EXPECT_EQ(lines[lines.size() - lastGlyphStrokes], c.firstStrokeOfLast) << c.name;
    }
}

TEST(StrokeText, SpecialGlyphBytes) {
    // Each call uses a new run, so every glyph starts at the origin and the stroke lists can be
    // compared directly.
    auto strokes = [](const std::string& text) {
        TextRun r;
        r.Draw(text, 10, 10);
        return r.Lines();
    };
    EXPECT_EQ(strokes("\xB4"), strokes("\x81")); // both draw the diameter sign
    // The count rules out that the comparison above passed on two empty lists.
    EXPECT_EQ(strokes("\x81").size(), 9u);
    // Four strokes form a closed ring that ends where it began, at (0, 8).
    EXPECT_EQ(strokes("\x7F"), (Calls{"DrawLine 101 0 8 1 10", "DrawLine 101 1 10 2 8",
                                      "DrawLine 101 2 8 1 7", "DrawLine 101 1 7 0 8"}));
    EXPECT_EQ(strokes("\x80").size(), 3u); // plus-minus
    EXPECT_TRUE(strokes("\x1F\x05").empty());
}

TEST(StrokeText, EmptyTextStillBracketed) {
    TextRun r;
    // Compares the whole call list, so a stray stroke between the brackets would fail here.
    EXPECT_EQ(r.Draw(""),
              (Calls{"SetLineStyle 101 0", "BeginText 101 \"\" 0 10 0", "EndText 101 \"\""}));
}

TEST(StrokeText, MatrixTurnsTheStrokes) {
    TextRun r;
    const double origin[3] = {100, 200, 0};
    // The matrix is row by row: x' = -y, y' = x. The top of I, (0, 10), becomes (-10, 0) and, with
    // the origin added after the turn, (90, 200).
    const double quarterTurn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    r.Draw("I", 10, 10, origin, quarterTurn);
    EXPECT_EQ(r.Lines(), Calls{"DrawLine 101 100 200 90 200"});
}

TEST(StrokeText, HeightAndWidthScaleSeparately) {
    TextRun r;
    // The negative origin tells truncation from rounding down: -5.5 must become -5, where rounding
    // down would give -6.
    const double origin[3] = {-5.5, 0, 0};
    r.Draw("-", 20, 4, origin);
    // (0, 0.5)-(0.6, 0.5): x from -5.5 and 6.5, truncated toward zero.
    EXPECT_EQ(r.Lines(), Calls{"DrawLine 101 -5 2 6 2"});
    // The bracket carries the height 4, not the width 20.
    EXPECT_EQ(r.cb.CallsStartingWith("BeginText"), Calls{"BeginText 101 \"-\" 0 4 0"});
}

TEST(StrokeText, ThreeDimensionalContextUsesTheThreeDimensionalEmitter) {
    // DrawLine3D needs both the 3-D context and double output. With these the z of 7.9 is recorded
    // as 7; with integer output, below, the stroke goes out as a plain DrawLine without z.
    TextRun r(true, true);
    const double origin[3] = {1, 2, 7.9};
    r.Draw("I", 10, 10, origin);
    EXPECT_EQ(r.cb.CallsStartingWith("DrawLine"), Calls{"DrawLine3D 101 1 2 7 1 12 7"});

    TextRun integer(true, false);
    integer.Draw("I", 10, 10, origin);
    EXPECT_EQ(integer.Lines(), Calls{"DrawLine 101 1 2 1 12"});
}

TEST(StrokeText, SixteenBitTextIsDrawnAndNamedByItsCodes) {
    struct Case {
        const char* name;
        std::string text;
        Calls lines;
        std::string named; // what the text bracket names
    } const cases[] = {
        // The marker draws nothing; a code without a glyph advances one space (1.0).
        {"codes with and without a glyph",
         dgntest::WideText({'I', 0xA6B9, 'I'}),
         {"DrawLine 101 0 0 0 10", "DrawLine 101 14 0 14 10"},
         "I\xA6\xB9I"},
        // Codes below 256 are one byte, so the zero high bytes cut nothing.
        {"codes of zero high byte",
         dgntest::WideText({0xA6B9, ' ', ' ', 0xB9CF}),
         {},
         "\xA6\xB9  \xB9\xCF"},
        {"a code of zero low byte",
         dgntest::WideText({0x4100, 'I'}),
         {"DrawLine 101 10 0 10 10"},
         "?I"},
        {"a zero code ends the text",
         dgntest::WideText({'I', 0, 'I'}),
         {"DrawLine 101 0 0 0 10"},
         "I"},
        {"an odd last byte is no code",
         dgntest::WideText({'I'}) + "\x41",
         {"DrawLine 101 0 0 0 10"},
         "I"},
        {"the marker alone", dgntest::WideText({}), {}, ""},
        // Without the marker the same bytes are 8-bit characters, the zero byte ending them.
        {"no marker", std::string("I\0I", 3), {"DrawLine 101 0 0 0 10"}, "I"},
    };
    for (const auto& c : cases) {
        TextRun r;
        r.DrawCounted(c.text);
        EXPECT_EQ(r.Lines(), c.lines) << c.name;
        EXPECT_EQ(r.cb.CallsStartingWith("BeginText"),
                  Calls{"BeginText 101 \"" + c.named + "\" 0 10 0"})
            << c.name;
        // The closing call must carry the same converted name as the opening one, not the raw
        // 16-bit bytes.
        EXPECT_EQ(r.cb.CallsStartingWith("EndText"), Calls{"EndText 101 \"" + c.named + "\""})
            << c.name;
    }
}

TEST(StrokeText, SizesAHairBelowAnIntegerAreThatInteger) {
    TextRun r;
    // Plain truncation would report this height as 9; the bracket must say 10, although the
    // stroke's end is still cut to 9.
    r.Draw("I", 10, 9.999999999999998);
    EXPECT_EQ(r.cb.CallsStartingWith("BeginText"), Calls{"BeginText 101 \"I\" 0 10 0"});
    // The strokes are points, truncated as they stand.
    EXPECT_EQ(r.Lines(), Calls{"DrawLine 101 0 0 0 9"});
}

TEST(StrokeText, UnknownResourceFontFallsBackToTheBuiltInFont) {
    TextRun r;
    DgnParserProbe::FontSource(r.parser).usable =
        1; // a resource file is open, but it holds no font 1000
    // Asks for font 1000 and expects the same single stroke that font 0 gives, with DrawStrokeText
    // still returning 0.
    r.Draw("I", 10, 10, nullptr, nullptr, 1000);
    EXPECT_EQ(r.Lines(), Calls{"DrawLine 101 0 0 0 10"});
}

} // namespace

namespace {

// The placements a text without strokes reports, as the corner lists it sent.
struct PlacementCallback : dgntest::RecordingCallback {
    std::vector<std::vector<std::int32_t>> placements;
    // Receives four x, y pairs and copies them, so the kept list does not depend on the parser's
    // array after the call.
    HRESULT TextPlacement(DgnHandle, const std::int32_t corners[8]) override {
        placements.emplace_back(corners, corners + 8);
        return S_OK;
    }
};

// Two codes at width 10 and height 10 make a box of 20 by 10. Its corners run from the start of
// the baseline to its end, then to the top above the end and the top above the start. Turned a
// quarter, the corner (20, 10) becomes (-10, 20) and, from the origin (100, 200), lands on (90,
// 220).
TEST(StrokeText, ATextWithoutStrokesTellsThePlaceOfItsCharacters) {
    const double origin[3] = {100, 200, 0};
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1}; // turned a quarter left
    using Corners = std::vector<std::vector<std::int32_t>>;
    const struct {
        const char* what;
        std::string text;
        const double* matrix;
        bool is3D;
        Corners placements;
    } cases[] = {
        {"two 16-bit codes",
         dgntest::WideText({0xA6B9, 0xB9CF}),
         identity,
         false,
         {{100, 200, 120, 200, 120, 210, 100, 210}}},
        {"turned a quarter",
         dgntest::WideText({0xA6B9, 0xB9CF}),
         quarter,
         false,
         {{100, 200, 100, 220, 90, 220, 90, 200}}},
        {"spaces only", "  ", identity, false, {{100, 200, 120, 200, 120, 210, 100, 210}}},
        {"strokes: no placement", "AB", identity, false, {}},
        {"an empty text: no placement", "", identity, false, {}},
        {"3-D: no placement", dgntest::WideText({0xA6B9}), identity, true, {}},
    };
    for (const auto& c : cases) {
        // Set up by hand because TextRun holds a plain RecordingCallback, which would not collect
        // placements.
        PlacementCallback cb;
        CDgnParser parser;
        CDgnScaleContext sc{nullptr};
        parser.SetCallback(&cb);
        sc.callback = &cb;
        sc.is3D = c.is3D ? 1 : 0;
        cb.BeginBlock(&sc.block, 1, "Master", nullptr);
        EXPECT_EQ(
            parser.DrawStrokeText(sc, origin, c.matrix, 10, 10, 0, c.text.data(), c.text.size()),
            0);
        // An empty expected list means that no placement may be sent: not for text with strokes,
        // not for an empty text and not in 3-D, even when the code has no glyph.
        EXPECT_EQ(cb.placements, c.placements) << c.what;
    }
}

} // namespace
