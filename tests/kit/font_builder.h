// Font resource writer for tests: writes font resource files ("FONT.RSC") of a few fonts,
// in format 1, 6, 10 or 20, so a fixture states its fonts and glyphs plainly:
//
//     dgntest::FontSpec font;
//     font.numbers = {3};
//     font.glyphs.push_back({'A', 100, dgntest::GlyphProgram()
//                                          .Stroke({{0, 0}, {50, 100}, {100, 0}})
//                                          .Part({{20, 40}, {80, 40}, {50, 60}})});
//     std::vector<uint8_t> file = dgntest::FontResource(10).Add(font).ToBytes();
//
// The file: at 76 the directory offset, at 80 its entry count, at 84 the format code; the
// directory (24-byte entries: tag at 4, item table at 12) lists ftHD, ftCH, ftVO, ftVC,
// ftLB, ftNM and ftBR; item tables of 32-byte items (data offset at 8, size at 12), one
// item per font (font index = order of Add), one for each of the number and name tables;
// the number table (font number -> name) and name table (name -> font index); per font
// its 96-byte header and name, its glyph table (20-byte records: code, advance), its
// vector offsets (8-byte records: offset, size) and its vector data (per glyph a 12-byte
// header and the program's words). Table counts, numbers and name lengths are big-endian
// in format 6, everything else little-endian; table names are padded to 4 bytes except in
// format 1. Overrides write hostile values on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dgn_builder.h"

namespace dgntest {

constexpr uint32_t kFontTagHeaders = 0x66744844;      // ftHD
constexpr uint32_t kFontTagGlyphs = 0x66744348;       // ftCH
constexpr uint32_t kFontTagGlyphOffsets = 0x6674564F; // ftVO
constexpr uint32_t kFontTagVectors = 0x66745643;      // ftVC
constexpr uint32_t kFontTagNumbers = 0x66744C42;      // ftLB
constexpr uint32_t kFontTagNames = 0x66744E4D;        // ftNM
constexpr uint32_t kFontTagUnused = 0x66744252;       // ftBR

// One glyph's program, as the words a font resource stores after the glyph's header.
class GlyphProgram {
public:
    // An open stroke: a polyline through the points (operation 1).
    GlyphProgram& Stroke(const std::vector<Point2>& points);
    // One part of the glyph's filled outline (operations 2 to 5).
    GlyphProgram& Part(const std::vector<Point2>& points, int16_t operation = 2);
    // An end operation: any word other than 1 to 5.
    GlyphProgram& End(int16_t operation = 0);
    // Words as they stand, for programs no font would hold (a count past the words).
    GlyphProgram& Words(const std::vector<int16_t>& words);

    const std::vector<int16_t>& ToWords() const { return words_; }

private:
    std::vector<int16_t> words_;
};

struct FontGlyph {
    uint16_t code = 0;
    uint16_t advance = 0;
    GlyphProgram program;           // no words: a glyph without strokes (size 0)
    std::optional<uint32_t> offset; // recorded instead of where the program lies
    std::optional<uint32_t> size;   // recorded instead of 12 + 2 x the words
};

// One font. Header fields by their byte offset; the scales divide by width (52) and
// height (50, or 54 when 72 is non-zero; the height scales as the width when 54 is 0
// and 50 equals 48).
struct FontSpec {
    std::vector<uint32_t> numbers{1}; // the font numbers that name it in the number table
    std::string name = "TEST";
    uint16_t width = 100;                    // 52: width reference; a space's advance when 56 is 0
    uint16_t height = 100;                   // 50
    uint16_t heightMatch = 0;                // 48
    uint16_t heightAlt = 0;                  // 54
    uint16_t heightSelect = 0;               // 72
    uint16_t spaceAdvance = 0;               // 56: a space without a glyph
    uint16_t blankAdvance = 0;               // 60: a glyph without strokes
    uint16_t defaultChar = 0;                // 38: drawn for a character without a glyph
    std::optional<uint16_t> glyphCount;      // 32: written instead of the glyphs' number
    std::optional<uint32_t> tableNameLength; // recorded in both tables instead of the name's
    std::vector<FontGlyph> glyphs;
    // Zero bytes after the programs; vector data of 64 KB or more stays in the file.
    uint32_t vectorPadding = 0;
    std::optional<uint32_t> vectorSize; // recorded in the vector item instead of the real size
};

// Where ToBytes puts each part, for tests that change bytes afterwards.
struct FontLayout {
    size_t directory = 0;
    std::vector<size_t> itemTables; // in directory order
    size_t numberTable = 0;
    size_t nameTable = 0;
    std::vector<size_t> headers;
    std::vector<size_t> glyphTables;
    std::vector<size_t> glyphOffsets;
    std::vector<size_t> vectorData;
    size_t size = 0;
};

class FontResource {
public:
    explicit FontResource(uint32_t format = 10);
    // The next font index.
    FontResource& Add(const FontSpec& font);
    // Written at 84 instead of the format the file is laid out in.
    FontResource& FormatCode(uint32_t code);
    FontResource& DirectoryCount(uint32_t count);
    // The directory leaves the tag out.
    FontResource& OmitTag(uint32_t tag);
    // The name table lists the fonts last first.
    FontResource& ReverseNameTable(bool on = true);
    // The number table's entry count, written instead of the entries'.
    FontResource& NumberTableCount(uint32_t count);
    // Cut the output after `bytes` bytes.
    FontResource& CutAt(size_t bytes);

    FontLayout Layout() const;
    std::vector<uint8_t> ToBytes() const;

private:
    std::vector<uint8_t> Write(FontLayout* layout) const;

    uint32_t format_;
    std::optional<uint32_t> formatCode_;
    std::optional<uint32_t> directoryCount_;
    std::optional<uint32_t> numberCount_;
    std::vector<uint32_t> omitted_;
    bool reverseNames_ = false;
    std::optional<size_t> cut_;
    std::vector<FontSpec> fonts_;
};

void PutUInt16LE(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
void PutUInt32LE(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

// A small font named "SAMPLE" for designs to be looked at: A-Z (a-z draw the same
// glyphs), 0-9 and "/,()=" as open strokes, "O", ".", ":", "-" and "+" as filled outlines
// (the "O" with a hole), and "?" for every character it lacks; glyphs 400 units wide and
// 600 high, advance 600, space 600. The given font numbers all name it.
FontSpec SampleFontSpec(const std::vector<uint32_t>& numbers = {1});
FontResource SampleFont(uint32_t format = 10, const std::vector<uint32_t>& numbers = {1});

} // namespace dgntest
