// Text in the fonts of a font resource file: the formats, the lookup of a font and of its
// glyphs, scales and advances, 16-bit text, the cache, vector data kept in the file, and
// hostile files, all from fonts the test kit's writer makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dgn_parser.h"
#include "font_builder.h"
#include "parser_probe.h"
#include "pass_run.h"
#include "recording_callback.h"

namespace {

using dgntest::Calls;
using dgntest::FontGlyph;
using dgntest::FontResource;
using dgntest::FontSpec;
using dgntest::GlyphProgram;
using Bytes = std::vector<std::uint8_t>;

// A worked example program: one open stroke of two points, one triangle.
GlyphProgram StrokeAndTriangle() {
    return GlyphProgram().Stroke({{0, 0}, {10, 0}}).Part({{0, 0}, {5, 5}, {0, 5}});
}

// Font 1: 'A' (advance 120) of one stroke and a triangle; references 100 wide and high.
FontSpec FontA(std::vector<std::uint32_t> numbers = {1}) {
    FontSpec font;
    font.numbers = std::move(numbers);
    font.glyphs.push_back({'A', 120, StrokeAndTriangle(), {}, {}});
    return font;
}

const Calls kA = {"DrawPolyline 101 2 1000,2000 1010,2000",
                  "DrawPolygon 101 3 1000,2000 1005,2005 1000,2005"};
// The same glyph one advance (120) on.
const Calls kAAt120 = {"DrawPolyline 101 2 1120,2000 1130,2000",
                       "DrawPolygon 101 3 1120,2000 1125,2005 1120,2005"};

Calls Join(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A parser whose font resource is the given file ("FONT.RSC"), drawing into a root
// context as the text decoders do.
struct FontRun {
    dgntest::RecordingCallback cb;
    CDgnParser parser;
    CDgnScaleContext sc{nullptr};

    explicit FontRun(const Bytes& font, bool is3D = false, bool doubleOutput = false,
                     bool recordFileOps = false) {
        parser.SetCallback(&cb);
        parser.ResetForFile();
        cb.recordFileOps = recordFileOps;
        cb.AddPathFile("FONT.RSC", font);
        DgnParserProbe::FontSource(parser).usable = parser.OpenFontResource("FONT.RSC") ? 1 : 0;
        sc.callback = &cb;
        sc.is3D = is3D ? 1 : 0;
        sc.SetDoubleOutput(doubleOutput);
        cb.BeginBlock(&sc.block, 1, "Master", nullptr);
        cb.ClearCalls();
    }
    explicit FontRun(const FontResource& font) : FontRun(font.ToBytes()) {}

    // The primitives a text draws, given with its byte count as the text decoders give
    // theirs.
    Calls Draw(const std::string& text, int font = 1, double width = 100, double height = 100,
               const double* matrix = nullptr) {
        static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const double origin[3] = {1000, 2000, 300};
        const std::size_t before = cb.Calls().size();
        EXPECT_EQ(parser.DrawStrokeText(sc, origin, matrix ? matrix : identity, width, height, font,
                                        text.c_str(), text.size()),
                  0);
        Calls drawn;
        for (std::size_t i = before; i < cb.Calls().size(); ++i)
            if (cb.Calls()[i].rfind("Draw", 0) == 0) drawn.push_back(cb.Calls()[i]);
        return drawn;
    }
    // True when the text came out in the built-in font (its strokes are single lines).
    bool BuiltIn(const std::string& text, int font = 1) {
        const Calls drawn = Draw(text, font);
        return !drawn.empty() && drawn[0].rfind("DrawLine ", 0) == 0;
    }
};

TEST(FontResource, EveryFormatDrawsStrokesAndOutlines) {
    for (std::uint32_t format : {1u, 6u, 10u, 20u}) {
        SCOPED_TRACE("format " + std::to_string(format));
        // Two fonts, names of lengths that padding changes, the name table last first.
        FontSpec first = FontA({1});
        first.name = "FIRST";
        FontSpec second;
        second.numbers = {7, 9};
        second.name = "SECOND";
        second.glyphs.push_back({'A', 10, GlyphProgram().Stroke({{0, 0}, {0, 50}}), {}, {}});
        FontRun r(FontResource(format).Add(first).Add(second).ReverseNameTable());
        ASSERT_EQ(DgnParserProbe::FontSource(r.parser).usable, 1);
        EXPECT_EQ(DgnParserProbe::FontSource(r.parser).format, static_cast<std::int32_t>(format));
        EXPECT_EQ(r.Draw("A", 1), kA);
        EXPECT_EQ(r.Draw("A", 7), Calls{"DrawPolyline 101 2 1000,2000 1000,2050"});
        EXPECT_EQ(r.Draw("A", 9), Calls{"DrawPolyline 101 2 1000,2000 1000,2050"});
        EXPECT_TRUE(r.BuiltIn("A", 2)); // a number the file does not hold
    }
}

TEST(FontResource, FilesThatAreNoFontResourceLeaveTheBuiltInFont) {
    const Bytes good = FontResource(10).Add(FontA()).ToBytes();
    struct Case {
        const char* name;
        Bytes bytes;
    } const cases[] = {
        {"format code 7", FontResource(10).Add(FontA()).FormatCode(7).ToBytes()},
        {"a file too short for the format code", Bytes(good.begin(), good.begin() + 87)},
        {"an empty file", {}},
        // The table values in the other byte order: the font number is not found.
        {"format 10 laid out as format 6", FontResource(6).Add(FontA()).FormatCode(10).ToBytes()},
        {"format 6 laid out as format 10", FontResource(10).Add(FontA()).FormatCode(6).ToBytes()},
        {"no glyph table",
         FontResource(10).Add(FontA()).OmitTag(dgntest::kFontTagGlyphs).ToBytes()},
        {"no name table", FontResource(10).Add(FontA()).OmitTag(dgntest::kFontTagNames).ToBytes()},
    };
    for (const auto& c : cases) {
        FontRun r(c.bytes);
        EXPECT_TRUE(r.BuiltIn("A")) << c.name;
    }
    FontRun missing(good);
    DgnParserProbe::FontSource(missing.parser).usable =
        missing.parser.OpenFontResource("OTHER.RSC") ? 1 : 0;
    EXPECT_TRUE(missing.BuiltIn("A"));
}

TEST(FontResource, FontsAndGlyphsAreTheFirstOfTheirNumberAndCode) {
    FontSpec earlier = FontA({5});
    earlier.glyphs.push_back({'A', 0, GlyphProgram().Stroke({{0, 0}, {0, 9}}), {}, {}});
    FontSpec later;
    later.numbers = {5};
    later.name = "LATER";
    later.glyphs.push_back({'A', 0, GlyphProgram().Stroke({{0, 0}, {9, 9}}), {}, {}});
    FontRun r(FontResource(10).Add(earlier).Add(later));
    EXPECT_EQ(r.Draw("A", 5), kA);
}

TEST(FontResource, ScalesFromTheHeader) {
    struct Case {
        const char* name;
        std::uint16_t width, height, heightMatch, heightAlt, heightSelect;
        double textWidth, textHeight;
        Calls drawn; // empty: the font is refused and the built-in font draws
    } const cases[] = {
        {"width and height by their references",
         100,
         100,
         0,
         0,
         0,
         200,
         50,
         {"DrawPolyline 101 2 1000,2000 1020,2000",
          "DrawPolygon 101 3 1000,2000 1010,2002 1000,2002"}},
        {"field 72 selects field 54",
         100,
         100,
         0,
         25,
         1,
         100,
         100,
         {"DrawPolyline 101 2 1000,2000 1010,2000",
          "DrawPolygon 101 3 1000,2000 1005,2020 1000,2020"}},
        {"54 zero and 50 equal to 48: the height scales as the width",
         50,
         100,
         100,
         0,
         0,
         100,
         1,
         {"DrawPolyline 101 2 1000,2000 1020,2000",
          "DrawPolygon 101 3 1000,2000 1010,2010 1000,2010"}},
        {"54 non-zero, though not selected: the height by its own reference again",
         50,
         100,
         100,
         25,
         0,
         100,
         100,
         {"DrawPolyline 101 2 1000,2000 1020,2000",
          "DrawPolygon 101 3 1000,2000 1010,2005 1000,2005"}},
        {"as the width, with the height references 0",
         50,
         0,
         0,
         0,
         0,
         100,
         1,
         {"DrawPolyline 101 2 1000,2000 1020,2000",
          "DrawPolygon 101 3 1000,2000 1010,2010 1000,2010"}},
        {"width reference 0", 0, 100, 0, 0, 0, 100, 100, {}},
        {"height reference 0", 100, 0, 7, 0, 0, 100, 100, {}},
        {"selected height reference 0", 100, 100, 0, 0, 1, 100, 100, {}},
    };
    for (const auto& c : cases) {
        FontSpec font = FontA();
        font.width = c.width;
        font.height = c.height;
        font.heightMatch = c.heightMatch;
        font.heightAlt = c.heightAlt;
        font.heightSelect = c.heightSelect;
        FontRun r(FontResource(10).Add(font));
        const Calls drawn = r.Draw("A", 1, c.textWidth, c.textHeight);
        if (c.drawn.empty())
            EXPECT_TRUE(!drawn.empty() && drawn[0].rfind("DrawLine", 0) == 0) << c.name;
        else
            EXPECT_EQ(drawn, c.drawn) << c.name;
    }
}

TEST(FontResource, TheMatrixTurnsAndTheContextPlacesTheGlyphs) {
    const Bytes font = FontResource(10).Add(FontA()).ToBytes();
    const double quarterTurn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    FontRun turned(font);
    EXPECT_EQ(turned.Draw("A", 1, 100, 100, quarterTurn),
              (Calls{"DrawPolyline 101 2 1000,2000 1000,2010",
                     "DrawPolygon 101 3 1000,2000 995,2005 995,2000"}));
    FontRun solid(font, true, true); // a 3-D context with double output keeps z
    EXPECT_EQ(solid.Draw("A"), (Calls{"DrawPolyline3D 101 2 1000,2000,300 1010,2000,300",
                                      "DrawPolygon3D 101 3 1000,2000,300 1005,2005,300 "
                                      "1000,2005,300"}));
    FontRun flat3D(font, true, false);
    EXPECT_EQ(flat3D.Draw("A"), kA);
}

TEST(FontResource, AdvancesAndTheDefaultCharacter) {
    // 'A' has strokes; 'B' has none; ' ' may have a glyph without strokes.
    struct Case {
        const char* name;
        std::uint16_t spaceAdvance, blankAdvance, defaultChar;
        bool spaceGlyph;
        std::uint16_t spaceGlyphAdvance;
        std::string text;
        Calls drawn;
    } const cases[] = {
        {"the glyph's advance", 0, 0, 0, false, 0, "AA", Join(kA, kAAt120)},
        {"a space without a glyph: field 56", 120, 0, 0, false, 0, " A", kAAt120},
        {"a space without a glyph, field 56 zero: field 52",
         0,
         0,
         0,
         false,
         0,
         " A",
         {"DrawPolyline 101 2 1100,2000 1110,2000",
          "DrawPolygon 101 3 1100,2000 1105,2005 1100,2005"}},
        {"a glyph without strokes: field 60", 0, 120, 0, false, 0, "BA", kAAt120},
        {"a space glyph without strokes: field 60", 0, 120, 0, true, 7, " A", kAAt120},
        {"a space glyph without strokes, field 60 zero: its own advance", 0, 0, 0, true, 120, " A",
         kAAt120},
        {"... and with no advance of its own, as a space without a glyph", 120, 0, 0, true, 0, " A",
         kAAt120},
        {"a character without a glyph draws the default character", 0, 0, 'A', false, 0, "ZA",
         Join(kA, kAAt120)},
        {"no default character ends the string", 0, 0, 0, false, 0, "AZA", kA},
        {"a default without a glyph: skipped without advance", 0, 0, 'Q', false, 0, "ZA", kA},
    };
    for (const auto& c : cases) {
        FontSpec font = FontA();
        font.spaceAdvance = c.spaceAdvance;
        font.blankAdvance = c.blankAdvance;
        font.defaultChar = c.defaultChar;
        font.glyphs.push_back({'B', 50, GlyphProgram(), {}, {}});
        if (c.spaceGlyph) font.glyphs.push_back({' ', c.spaceGlyphAdvance, GlyphProgram(), {}, {}});
        FontRun r(FontResource(10).Add(font));
        EXPECT_EQ(r.Draw(c.text), c.drawn) << c.name;
    }
}

TEST(FontResource, SixteenBitText) {
    FontSpec font = FontA();
    font.glyphs.push_back({0x4E2D, 200, GlyphProgram().Stroke({{0, 0}, {0, 10}}), {}, {}});
    FontRun r(FontResource(10).Add(font));
    EXPECT_EQ(r.Draw(std::string("\xFF\xFD\x41\x00", 4)), kA); // the glyph of code 65
    EXPECT_EQ(r.Draw(std::string("\xFF\xFD\x2D\x4E\x41\x00", 6)),
              Join({"DrawPolyline 101 2 1000,2000 1000,2010"},
                   {"DrawPolyline 101 2 1200,2000 1210,2000",
                    "DrawPolygon 101 3 1200,2000 1205,2005 1200,2005"}));
    // Without the marker the same bytes are 8-bit characters: 0x2D and 0x4E have no glyph.
    EXPECT_EQ(r.Draw(std::string("\x2D\x4E\x41", 3)), Calls{});
    // Codes with a zero byte, to the end of the count or a zero code; an odd byte is no code.
    EXPECT_EQ(r.Draw(std::string("\xFF\xFD\x41\x00\x41\x00\x00\x00\x41\x00", 10)),
              Join(kA, kAAt120));
    EXPECT_EQ(r.Draw(std::string("\xFF\xFD\x41\x00\x41", 5)), kA);
    // The bracket names the codes, high byte first, a code below 256 as one byte.
    r.cb.ClearCalls();
    r.Draw(std::string("\xFF\xFD\x2D\x4E\x41\x00\x2D\x4E", 8));
    EXPECT_EQ(r.cb.CallsStartingWith("BeginText"), Calls{"BeginText 101 \"\x4E\x2D"
                                                         "A\x4E\x2D\" 0 100 0"});
    EXPECT_EQ(r.cb.CallsStartingWith("EndText"), Calls{"EndText 101 \"\x4E\x2D"
                                                       "A\x4E\x2D\""});

    // A NUL-terminated text is read no further than its NUL, which may end a code: the
    // buffers below hold exactly the text, so the sanitizers see any read past them.
    const double origin[3] = {1000, 2000, 300};
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (const std::string& text :
         {std::string("\xFF\xFD\x41", 4), std::string("\xFF\xFD", 3), std::string("\xFF", 2)}) {
        std::unique_ptr<char[]> exact(new char[text.size()]);
        std::copy(text.begin(), text.end(), exact.get());
        r.cb.ClearCalls();
        r.parser.DrawStrokeText(r.sc, origin, identity, 100, 100, 1, exact.get());
        EXPECT_EQ(r.cb.CallsStartingWith("Draw"), text.size() == 4 ? kA : Calls{});
    }
}

int Opens(const dgntest::RecordingCallback& cb) {
    return static_cast<int>(cb.Count("OpenFile"));
}

TEST(FontResource, FontsAreLoadedOnceAndFailuresRemembered) {
    FontRun r(FontResource(10).Add(FontA()));
    EXPECT_EQ(r.Draw("A"), kA);
    EXPECT_EQ(Opens(r.cb), 1);
    EXPECT_EQ(r.Draw("AA"), Join(kA, kAAt120));
    EXPECT_EQ(Opens(r.cb), 1); // the cached font
    EXPECT_TRUE(r.BuiltIn("A", 3));
    EXPECT_TRUE(r.BuiltIn("A", 3));
    EXPECT_EQ(Opens(r.cb), 2); // the missing font was looked for once

    // 127 fonts are cached; a cached one is still found, a new one fails.
    FontResource many(10);
    for (std::uint32_t n = 0; n < 128; ++n) {
        FontSpec font = FontA({n});
        font.name = "F" + std::to_string(n);
        many.Add(font);
    }
    FontRun full(many);
    for (int n = 0; n < 127; ++n)
        ASSERT_EQ(full.Draw("A", n), kA) << n;
    EXPECT_TRUE(full.BuiltIn("A", 127));
    EXPECT_EQ(full.Draw("A", 0), kA);
    EXPECT_EQ(Opens(full.cb), 127);
}

TEST(FontResource, LargeVectorDataIsReadGlyphByGlyphForEachString) {
    FontSpec font = FontA();
    font.vectorPadding = 70000; // the data stays in the file
    FontRun r(FontResource(10).Add(font).ToBytes(), false, false, true);
    EXPECT_EQ(r.Draw("AA"), Join(kA, kAAt120));
    EXPECT_EQ(r.Draw("A"), kA);
    EXPECT_EQ(Opens(r.cb), 3); // the load, then one open for each string
    EXPECT_EQ(r.cb.Count("CloseFile"), 3u);
    // When the file cannot be opened again, the built-in font draws the string.
    r.cb.failSlot["OpenFile"] = E_FAIL;
    EXPECT_TRUE(r.BuiltIn("A"));
}

// Hostile files: each finishes after a few reads, draws what a sound reader would, and
// leaves nothing out of bounds for the sanitizers to find.
TEST(FontResource, HostileFontsFinishFast) {
    auto font = [](auto change) {
        FontSpec spec = FontA();
        change(spec);
        return FontResource(10).Add(spec).ToBytes();
    };
    GlyphProgram parts;
    for (int i = 0; i < 60; ++i)
        parts.Part({{i, 0}, {i, 1}, {i + 1, 1}});
    std::string rings52 = "DrawPolyPolygon 101 52";
    for (int i = 0; i < 52; ++i)
        rings52 += " [" + std::to_string(1000 + i) + ",2000 " + std::to_string(1000 + i) +
                   ",2001 " + std::to_string(1001 + i) + ",2001]";
    const std::string longName(200, 'N');

    struct Case {
        const char* name;
        Bytes bytes;
        Calls drawn; // {"built-in"}: the built-in font draws
    } const cases[] = {
        {"a directory count of four billion",
         FontResource(10).Add(FontA()).DirectoryCount(0xFFFFFFFF).ToBytes(), kA},
        {"a number table count of four billion, the number absent",
         FontResource(10).Add(FontA({2})).NumberTableCount(0xFFFFFFFF).ToBytes(),
         {"built-in"}},
        {"a glyph whose offset leaves the vector data",
         font([](FontSpec& s) { s.glyphs[0].offset = 0xFFFFFFF0; }),
         {}},
        {"a glyph whose size leaves the vector data",
         font([](FontSpec& s) { s.glyphs[0].size = 4000; }),
         {}},
        {"a glyph of size 4,096 has no strokes",
         font([](FontSpec& s) {
             s.glyphs[0].size = 4096;
             s.vectorPadding = 5000;
         }),
         {}},
        {"one of 4,095 has", font([](FontSpec& s) {
             s.glyphs[0].size = 4095;
             s.vectorPadding = 5000;
         }),
         kA},
        {"a point count past the program's words",
         font([](FontSpec& s) {
             s.glyphs[0].program = GlyphProgram().Stroke({{0, 0}, {10, 0}}).Words({1, 300, 0, 0});
         }),
         {kA[0]}},
        {"a negative point count",
         font([](FontSpec& s) {
             s.glyphs[0].program = GlyphProgram().Words({2, -3, 0, 0});
         }),
         {}},
        {"a count with no words after it",
         font([](FontSpec& s) { s.glyphs[0].program = GlyphProgram().Words({1}); }),
         {}},
        {"60 outline parts: the first 52 drawn",
         font([&](FontSpec& s) { s.glyphs[0].program = parts; }),
         {rings52}},
        {"an end operation stops the program",
         font([](FontSpec& s) {
             s.glyphs[0].program =
                 GlyphProgram().Stroke({{0, 0}, {10, 0}}).End(9).Stroke({{0, 0}, {1, 1}});
         }),
         {kA[0]}},
        {"table names longer than kept", font([&](FontSpec& s) { s.name = longName; }), kA},
        {"a table name length of four billion",
         font([](FontSpec& s) { s.tableNameLength = 0xFFFFFFF0; }),
         {"built-in"}},
        {"a glyph count the file cannot hold",
         font([](FontSpec& s) { s.glyphCount = 0xFFFF; }),
         {"built-in"}},
        {"a vector size past the file's end", font([](FontSpec& s) { s.vectorSize = 0xFFFFFFFF; }),
         kA},
    };
    for (const auto& c : cases) {
        FontRun r(c.bytes, false, false, true);
        const Calls drawn = r.Draw("A");
        if (c.drawn == Calls{"built-in"})
            EXPECT_TRUE(!drawn.empty() && drawn[0].rfind("DrawLine", 0) == 0) << c.name;
        else
            EXPECT_EQ(drawn, c.drawn) << c.name;
        EXPECT_LE(r.cb.Count("ReadFile"), 40u) << c.name;
    }
}

TEST(FontResource, ShortAndFailingReads) {
    const FontResource resource = FontResource(10).Add(FontA());
    const dgntest::FontLayout layout = resource.Layout();
    const Bytes bytes = resource.ToBytes();
    auto cut = [&](std::size_t at) {
        return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint32_t maxChunk;
        std::size_t failAt;
        Calls drawn; // {"built-in"}: the built-in font draws
    } const cases[] = {
        {"one byte a read", bytes, 1, SIZE_MAX, kA},
        {"the file ends in the header",
         cut(layout.headers[0] + 50),
         0xFFFFFFFF,
         SIZE_MAX,
         {"built-in"}},
        {"the file ends in the glyph table",
         cut(layout.glyphTables[0] + 10),
         0xFFFFFFFF,
         SIZE_MAX,
         {"built-in"}},
        {"the file ends in the glyph's program: it leaves the data",
         cut(layout.vectorData[0] + 20),
         0xFFFFFFFF,
         SIZE_MAX,
         {}},
        {"reads fail in the vector offsets",
         bytes,
         0xFFFFFFFF,
         layout.glyphOffsets[0] + 4,
         {"built-in"}},
    };
    for (const auto& c : cases) {
        dgntest::RecordingCallback cb;
        cb.openedMaxChunk = c.maxChunk;
        cb.openedFailAt = c.failAt;
        cb.AddPathFile("FONT.RSC", c.bytes);
        CDgnParser parser;
        parser.SetCallback(&cb);
        parser.ResetForFile();
        ASSERT_TRUE(parser.OpenFontResource("FONT.RSC")) << c.name;
        DgnFontRecord* font = nullptr;
        if (c.drawn == Calls{"built-in"}) {
            EXPECT_EQ(parser.LoadFont(1, &font), E_FAIL) << c.name;
            continue;
        }
        ASSERT_EQ(parser.LoadFont(1, &font), S_OK) << c.name;
        CDgnScaleContext sc(nullptr);
        sc.callback = &cb;
        cb.BeginBlock(&sc.block, 1, "Master", nullptr);
        const double origin[3] = {1000, 2000, 0};
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        EXPECT_EQ(parser.DrawFontString(font, origin, 100, 100, "A", 1, sc, identity), S_OK);
        EXPECT_EQ(cb.CallsStartingWith("Draw"), c.drawn) << c.name;
    }
}

// A whole read: the font resource resolved at the start of the pass, texts of the
// design drawn in its fonts or in the built-in font.
struct FontPass {
    dgntest::RecordingCallback cb;
    std::uint32_t parser = 0;

    FontPass(const std::vector<dgntest::Element>& elements, int pathResult,
             const std::string& pathOut, const Bytes& font, const std::string& fontAt) {
        cb.fontPathResult = pathResult;
        cb.fontPathOut = pathOut;
        cb.AddPathFile(fontAt, font);
        EXPECT_EQ(DgnCreateParser(&cb, &parser), S_OK);
        const DgnHandle file = cb.AddFile(dgntest::Design2D(elements).ToBytes());
        DgnOpenDesign(parser, file);
        cb.FileOf(file).pos = 0;
        EXPECT_EQ(DgnReadDesign(parser, file, nullptr), S_OK);
        EXPECT_TRUE(cb.BracketErrors().empty());
    }
    ~FontPass() { DgnDestroyParser(parser); }
    FontPass(const FontPass&) = delete;
    FontPass& operator=(const FontPass&) = delete;
};

TEST(FontResource, AReadDrawsTheDesignsTextInItsFonts) {
    FontSpec spec = FontA();
    spec.width = spec.height = 600; // the text's 600 units wide and high: scale 1
    const Bytes font = FontResource(10).Add(spec).ToBytes();
    // Length and height multipliers of 100,000 give 600 units.
    auto text = [](const std::string& chars, std::uint8_t fontNumber) {
        return dgntest::Text2D({1000, 2000}, chars, 0.0, 100000, 100000, fontNumber);
    };
    const std::vector<dgntest::Element> elements = {text("A", 1), text("A", 0), text("AA", 1),
                                                    text(std::string("\xFF\xFD\x41\x00", 4), 1)};
    const Calls inFont = {"DrawPolyline 101 2 1000,2000 1010,2000",
                          "DrawPolygon 101 3 1000,2000 1005,2005 1000,2005"};

    struct Case {
        const char* name;
        int pathResult;
        std::string pathOut;
        std::string fontAt;
        bool found;
    } const cases[] = {
        {"the name as passed", DGN_PATH_USE_INPUT, "", "FONT.RSC", true},
        {"the path the callback gives", DGN_PATH_USE_OUTPUT, "C:\\fonts\\my.rsc",
         "C:\\fonts\\my.rsc", true},
        {"skipped", DGN_PATH_SKIP, "", "FONT.RSC", false},
        {"an answer other than 1 and 2", 7, "FONT.RSC", "FONT.RSC", false},
        {"a path where no file is", DGN_PATH_USE_OUTPUT, "C:\\fonts\\none.rsc", "FONT.RSC", false},
    };
    for (const auto& c : cases) {
        FontPass r(elements, c.pathResult, c.pathOut, font, c.fontAt);
        const Calls polylines = r.cb.CallsStartingWith("DrawPolyline");
        const Calls lines = r.cb.CallsStartingWith("DrawLine");
        if (c.found) {
            // Font 1 in the resource, font 0 in the built-in font; the file is opened
            // once to check it and once to load font 1, and font 0 is looked for once.
            EXPECT_EQ(polylines.size(), 4u) << c.name;
            EXPECT_EQ(r.cb.CallsStartingWith("DrawPolygon").size(), 4u) << c.name;
            EXPECT_EQ(polylines[0], inFont[0]) << c.name;
            EXPECT_EQ(polylines[3], inFont[0]) << c.name; // the 16-bit text
            EXPECT_EQ(lines.size(), 6u) << c.name;        // the built-in A
            EXPECT_EQ(r.cb.Count("OpenFile"), 3u) << c.name;
        } else {
            EXPECT_TRUE(polylines.empty()) << c.name;
            EXPECT_GT(lines.size(), 18u) << c.name;
        }
    }
}

} // namespace
