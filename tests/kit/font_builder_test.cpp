// The font resource writer, checked byte for byte against the layout it promises, in each
// byte order; the sample font; the program that writes it, run as a process.
#include "font_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "run_process.h"
#include "temp_dir.h"

using namespace dgntest;

namespace {

using Bytes = std::vector<uint8_t>;

// Assembles the value byte by byte, so the check doesn't depend on the host's byte order. `at`
// throws when an offset lies past the end, so a wrong layout fails the test instead of reading
// stray memory.
uint32_t LE32(const Bytes& b, size_t at) {
    // The top byte is cast before its shift because a `uint8_t` is promoted to signed int, where a
    // value of 0x80 or more would not fit after 24 places.
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 |
           static_cast<uint32_t>(b.at(at + 3)) << 24;
}
uint32_t BE32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b.at(at)) << 24 | b.at(at + 1) << 16 | b.at(at + 2) << 8 |
           b.at(at + 3);
}
uint16_t LE16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

// The fixture behind the fixed numbers in the layout test. Its stroke makes six words (operation,
// count, two points) and its part four (operation, count, one point), so the vector data is 12 + 2
// * 10 = 32 bytes. Changing a point or the name means changing those numbers too.
FontSpec OneGlyph() {
    FontSpec font;
    font.numbers = {3};
    font.name = "ABCDE"; // 6 bytes with its NUL: padded to 8 except in format 1
    font.width = 600;
    font.glyphs.push_back(
        {'A', 640, GlyphProgram().Stroke({{1, 2}, {3, -4}}).Part({{5, 6}}), {}, {}});
    return font;
}

TEST(FontBuilder, LayoutInEachFormat) {
    for (uint32_t format : {1u, 6u, 10u, 20u}) {
        SCOPED_TRACE("format " + std::to_string(format));
        const FontResource resource = FontResource(format).Add(OneGlyph());
        const Bytes b = resource.ToBytes();
        const FontLayout layout = resource.Layout();
        // An assertion that ends the test, since the offsets checked below mean nothing if the
        // layout and the bytes disagree.
        ASSERT_EQ(b.size(), layout.size);
        // Reads fields of the number and name tables only; the directory, items and glyph data
        // keep one byte order in all four formats and go through `LE32` and `LE16`.
        auto table = [&](size_t at) { return format == 6 ? BE32(b, at) : LE32(b, at); };

        EXPECT_EQ(LE32(b, 76), layout.directory);
        EXPECT_EQ(LE32(b, 80), 7u);
        EXPECT_EQ(LE32(b, 84), format);
        const uint32_t tags[] = {kFontTagHeaders, kFontTagGlyphs,  kFontTagGlyphOffsets,
                                 kFontTagVectors, kFontTagNumbers, kFontTagNames,
                                 kFontTagUnused};
        // The order matters as well as the presence of each tag, because `itemTables` is indexed
        // by directory position here and below.
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(LE32(b, layout.directory + 24 * i + 4), tags[i]);
            EXPECT_EQ(LE32(b, layout.directory + 24 * i + 12), layout.itemTables[i]);
        }
        // Item 0 of each table: where the data of font 0 (or the table) lies.
        EXPECT_EQ(LE32(b, layout.itemTables[0] + 8), layout.headers[0]);
        EXPECT_EQ(LE32(b, layout.itemTables[1] + 8), layout.glyphTables[0]);
        EXPECT_EQ(LE32(b, layout.itemTables[2] + 8), layout.glyphOffsets[0]);
        EXPECT_EQ(LE32(b, layout.itemTables[3] + 8), layout.vectorData[0]);
        EXPECT_EQ(LE32(b, layout.itemTables[3] + 12), 12u + 2 * 10);
        EXPECT_EQ(LE32(b, layout.itemTables[4] + 8), layout.numberTable);
        EXPECT_EQ(LE32(b, layout.itemTables[5] + 8), layout.nameTable);

        // Number table: count, then number 3 -> "ABCDE"; name table: "ABCDE" -> index 0.
        const size_t entry = layout.numberTable + 8;
        EXPECT_EQ(table(layout.numberTable + 4), 1u);
        EXPECT_EQ(table(entry + 8), 3u);
        // The recorded length counts the closing NUL but not the padding: 6 for "ABCDE", even
        // where 8 bytes are stored.
        EXPECT_EQ(table(entry + 16), 6u);
        EXPECT_EQ(std::string(b.begin() + entry + 20, b.begin() + entry + 26),
                  std::string("ABCDE\0", 6));
        // The name starts 20 bytes into the entry, so the entry ends at 20 + 6 = 26 unpadded or 20
        // + 8 = 28 padded, and the name table follows at once.
        EXPECT_EQ(layout.nameTable, format == 1 ? entry + 26 : entry + 28);
        EXPECT_EQ(table(layout.nameTable + 4), 1u);
        EXPECT_EQ(table(layout.nameTable + 16), 0u);

        // Header fields, glyph record, vector offset and program words.
        EXPECT_EQ(LE16(b, layout.headers[0] + 32), 1u);
        EXPECT_EQ(LE16(b, layout.headers[0] + 52), 600u);
        EXPECT_EQ(LE16(b, layout.headers[0] + 90), 6u);
        EXPECT_EQ(LE16(b, layout.glyphTables[0]), 'A');
        EXPECT_EQ(LE16(b, layout.glyphTables[0] + 2), 640u);
        // Offsets count from the start of the font's vector data, not of the file, so the first
        // glyph is at 0.
        EXPECT_EQ(LE32(b, layout.glyphOffsets[0]), 0u);
        EXPECT_EQ(LE32(b, layout.glyphOffsets[0] + 4), 32u);
        // Read as operation 1 with 2 points, (1,2) and (3,-4), then operation 2 with 1 point,
        // (5,6). The -4 also shows that coordinates keep their sign.
        const int16_t words[] = {1, 2, 1, 2, 3, -4, 2, 1, 5, 6};
        for (size_t i = 0; i < 10; ++i)
            EXPECT_EQ(static_cast<int16_t>(LE16(b, layout.vectorData[0] + 12 + 2 * i)), words[i]);
    }
}

// Overrides change what is recorded, not where things lie, so `Layout` still leads to each field
// that holds a false value.
TEST(FontBuilder, Overrides) {
    FontSpec font = OneGlyph();
    font.glyphs[0].offset = 7;
    font.glyphs[0].size = 9;
    font.glyphCount = 40;
    font.vectorSize = 99;
    const FontResource resource = FontResource(10)
                                      .Add(font)
                                      .FormatCode(7)
                                      .DirectoryCount(0xFFFFFFFF)
                                      .OmitTag(kFontTagUnused)
                                      .NumberTableCount(5);
    const Bytes b = resource.ToBytes();
    const FontLayout layout = resource.Layout();
    EXPECT_EQ(LE32(b, 80), 0xFFFFFFFFu);
    EXPECT_EQ(LE32(b, 84), 7u);
    // Leaving a tag out drops its item table as well. The omitted one is last in the directory, so
    // index 3 below still means the vector table.
    EXPECT_EQ(layout.itemTables.size(), 6u);
    EXPECT_EQ(LE32(b, layout.numberTable + 4), 5u);
    EXPECT_EQ(LE16(b, layout.headers[0] + 32), 40u);
    EXPECT_EQ(LE32(b, layout.glyphOffsets[0]), 7u);
    EXPECT_EQ(LE32(b, layout.glyphOffsets[0] + 4), 9u);
    EXPECT_EQ(LE32(b, layout.itemTables[3] + 12), 99u);
    EXPECT_EQ(FontResource(10).Add(font).CutAt(100).ToBytes().size(), 100u);
    // 7 is refused as a format to lay out, though `FormatCode(7)` above may write it into the
    // file.
    EXPECT_THROW(FontResource(7), std::invalid_argument);
    // 3 is a drawing operation, so it can't serve as an end word.
    EXPECT_THROW(GlyphProgram().End(3), std::invalid_argument);
    // Points are stored as 16-bit signed words with a maximum of 32767, so 40000 is refused rather
    // than wrapped.
    EXPECT_THROW(GlyphProgram().Stroke({{40000, 0}}), std::out_of_range);
}

TEST(FontBuilder, SampleFont) {
    const FontResource sample = SampleFont(10, {0, 1});
    const Bytes b = sample.ToBytes();
    const FontLayout layout = sample.Layout();
    const size_t glyphs = LE16(b, layout.headers[0] + 32);
    // Capitals and small letters, ten digits, and ten signs including "?": 72 glyph records.
    EXPECT_EQ(glyphs, 26u * 2 + 10 + 10);
    EXPECT_EQ(LE32(b, layout.numberTable + 4), 2u);        // two numbers name the font
    EXPECT_LT(LE32(b, layout.itemTables[3] + 12), 65536u); // held in memory by a reader
    EXPECT_EQ(LE16(b, layout.headers[0] + 38), '?');
    // Every point of every program lies in the glyph box of 400 x 600 units.
    for (size_t g = 0; g < glyphs; ++g) {
        const size_t at = layout.vectorData[0] + LE32(b, layout.glyphOffsets[0] + 8 * g) + 12;
        // The size covers the 12-byte header and two bytes per word. The subtraction is unsigned,
        // so this needs every glyph to have a program; one of size 0 would wrap.
        const size_t words = (LE32(b, layout.glyphOffsets[0] + 8 * g + 4) - 12) / 2;
        // The step is inside the body: an operation takes two words plus two per point, so one
        // with 2 points moves `i` by 6.
        for (size_t i = 0; i < words;) {
            const int16_t n = static_cast<int16_t>(LE16(b, at + 2 * i + 2));
            i += 2;
            for (int p = 0; p < n; ++p, i += 2) {
                const auto x = static_cast<int16_t>(LE16(b, at + 2 * i));
                const auto y = static_cast<int16_t>(LE16(b, at + 2 * i + 2));
                EXPECT_TRUE(x >= 0 && x <= 400 && y >= 0 && y <= 600) << g << ": " << x << "," << y;
            }
        }
    }
}

TEST(FontBuilder, TheWriterProgram) {
    const std::string out = ProcessTempDir() + "sample.rsc";
    const ProcessResult run = RunProcess({DGN_WRITE_FONT, out, "6", "0", "23"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    std::ifstream file(out, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const Bytes written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, SampleFont(6, {0, 23}).ToBytes());
    // Must go before the failing calls below, which check that no file exists at this path.
    std::remove(out.c_str());

    // Wrong calls say so in one line and write nothing.
    struct Case {
        std::vector<std::string> args;
        // 2 for arguments the program rejects, 1 when the arguments are good but the file can't be
        // written.
        int exit;
        const char* says;
    } const cases[] = {
        {{}, 2, "usage:"},
        {{out, "7"}, 2, "format must be 1, 6, 10 or 20"},
        {{out, "10", "-1"}, 2, "\"-1\" is not a font number"},
        {{out, "10", "x"}, 2, "\"x\" is not a font number"},
        {{"/nonexistent-folder/font.rsc"}, 1, "cannot write /nonexistent-folder/font.rsc"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {DGN_WRITE_FONT};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult bad = RunProcess(argv);
        EXPECT_EQ(bad.exitCode, c.exit) << c.says;
        EXPECT_NE(bad.err.find(c.says), std::string::npos) << bad.err;
        EXPECT_EQ(std::fopen(out.c_str(), "rb"), nullptr) << c.says;
    }
}

} // namespace
