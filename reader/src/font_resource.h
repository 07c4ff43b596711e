// The font resource file: its layout, and the reader every load and every string reads it
// through (the callback's file slots, never the file system).
//
// Layout, as the reader uses it. Values are little-endian, except the table counts, font
// numbers, font indexes and name lengths of the number and name tables, which are
// big-endian in format 6.
// - At 76 the directory offset, at 80 its entry count, at 84 the format code.
// - Directory entries of 24 bytes: the tag at 4, the offset of the tag's item table at 12.
// - Item tables: items of 32 bytes; item k holds at 8 the offset of font index k's data of
//   that tag, and for the vector data its size at 12.
// - Number table (font number -> name) and name table (name -> font index), through item
//   0 of their tables: a skipped u32, the entry count, then per entry two skipped u32, the
//   number, a skipped u32, the name length and the name (padded to 4 bytes except in
//   format 1).
// - Per font: a 96-byte header with its name after it, a glyph table of 20-byte records
//   (code, advance), vector offsets of 8-byte records (offset, size within the vector
//   data), and the vector data: one small program of 16-bit words per glyph, after a
//   12-byte glyph header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dgn/parser_callback.h"
#include "dgn_numbers.h"
#include "dgn_records.h"

namespace dgnfont {

constexpr std::uint32_t kDirectoryOffsetAt = 76;
constexpr std::uint32_t kDirectoryCountAt = 80;
constexpr std::uint32_t kFormatAt = 84;
constexpr std::uint32_t kFormatBigEndian = 6;

constexpr std::uint32_t kDirectoryEntryBytes = 24;
constexpr std::size_t kEntryTagAt = 4;
constexpr std::size_t kEntryTableAt = 12;
constexpr std::uint32_t kItemBytes = 32;
constexpr std::uint32_t kItemDataAt = 8;
constexpr std::uint32_t kItemSizeAt = 12;

// Directory tags, their four characters most significant byte first.
constexpr std::uint32_t kTagHeaders = 0x66744844;      // ftHD
constexpr std::uint32_t kTagGlyphs = 0x66744348;       // ftCH
constexpr std::uint32_t kTagGlyphOffsets = 0x6674564F; // ftVO
constexpr std::uint32_t kTagVectors = 0x66745643;      // ftVC
constexpr std::uint32_t kTagNumbers = 0x66744C42;      // ftLB
constexpr std::uint32_t kTagNames = 0x66744E4D;        // ftNM

// A number- or name-table entry without its name: four u32 and the name length.
constexpr std::uint32_t kTableEntryBytes = 20;
constexpr std::size_t kTableNameBytes = 64; // what is kept of a table entry's name

// Font header fields, u16 at these byte offsets.
constexpr std::size_t kGlyphCount = 32;
constexpr std::size_t kDefaultChar = 38;
constexpr std::size_t kHeightMatch = 48;  // equal to kHeight: the height scales as the width
constexpr std::size_t kHeight = 50;       // the height reference
constexpr std::size_t kWidth = 52;        // the width reference, and a space's advance
constexpr std::size_t kHeightAlt = 54;    // the height reference when kHeightSelect is set
constexpr std::size_t kSpaceAdvance = 56; // a space without a glyph (0: kWidth)
constexpr std::size_t kBlankAdvance = 60; // a glyph without strokes
constexpr std::size_t kHeightSelect = 72;
constexpr std::size_t kNameLength = 90;
constexpr std::size_t kNameLengthAlt = 92; // used when kNameLength is 0

constexpr std::uint32_t kGlyphRecordBytes = 20;
constexpr std::uint32_t kGlyphOffsetBytes = 8;
constexpr std::uint32_t kGlyphHeaderBytes = 12;
// A glyph of this size or more has no strokes; nor has one of size 0.
constexpr std::uint32_t kMaxGlyphBytes = DGN_GLYPH_BUFFER_BYTES;
// Vector data below this size is held in memory; larger data is read glyph by glyph.
constexpr std::uint32_t kMaxVectorsInMemory = 65536;

// Glyph program operations: an open stroke, parts of the filled outline, anything else ends.
constexpr int kOpStroke = 1;
constexpr int kOpOutlineFirst = 2;
constexpr int kOpOutlineLast = 5;

inline bool IsAcceptedFormat(std::uint32_t format) {
    return format == 1 || format == 6 || format == 10 || format == 20;
}

inline std::uint16_t HeaderField(const DgnFontRecord& font, std::size_t at) {
    return dgn::Word(font.header + at);
}

// The scales of a string from a font's header: the width and height of the text divided
// by the width and height references. False when a reference the font needs is 0.
bool FontScales(const DgnFontRecord& font, int width, int height, float* sx, float* sy);

// The glyph lookup by code: fills glyphsByCode from the glyph table.
void IndexGlyphs(DgnFontRecord& font);
// The first glyph of the table with the code, or -1.
int FindGlyph(const DgnFontRecord& font, unsigned code);

} // namespace dgnfont

// A font resource file opened through the callback's file slots (unbuffered, as the slot
// is asked), read ahead in chunks of its own. A read delivers all its bytes or fails, and
// a failure sticks: every later read fails too and answers zeros. Reads past the size
// the callback reports fail.
class DgnFontFile {
public:
    explicit DgnFontFile(CParserCallbackClass* callback) : callback_(callback) {}
    ~DgnFontFile() { Close(); }
    DgnFontFile(const DgnFontFile&) = delete;
    DgnFontFile& operator=(const DgnFontFile&) = delete;

    // False when the callback cannot open the path.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return open_; }
    // Format 6 makes ReadFontUInt32 big-endian; format 1 leaves table names unpadded.
    void SetFormat(std::uint32_t format) { format_ = format; }
    std::uint32_t Format() const { return format_; }

    std::uint32_t Size() const { return size_; }
    std::uint64_t Position() const { return pos_; }
    std::uint64_t Remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
    bool Failed() const { return failed_; }

    // Moves to an offset within the file (false, and failed, past its end).
    bool Seek(std::uint64_t offset);
    bool Skip(std::uint64_t bytes) { return Seek(pos_ + bytes); }
    bool Read(void* out, std::size_t bytes);
    std::uint16_t ReadUInt16();
    std::uint32_t ReadUInt32();
    std::uint32_t ReadFontUInt32();

private:
    bool Fail();
    // Reads up to `bytes` at pos_ straight from the file: the count delivered, less when
    // the file ends first.
    std::size_t ReadAt(std::uint8_t* out, std::size_t bytes);

    CParserCallbackClass* callback_;
    DgnHandle file_ = 0;
    bool open_ = false;
    bool failed_ = false;
    std::uint32_t format_ = 1;
    std::uint32_t size_ = 0;
    std::uint64_t pos_ = 0;         // the next byte a read delivers
    std::uint64_t bufferStart_ = 0; // file offset of buffer_[0]
    std::size_t bufferFill_ = 0;
    std::uint8_t buffer_[4096];
};
