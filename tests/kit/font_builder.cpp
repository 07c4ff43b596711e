/*
 * Assembles font resource files in memory and supplies a ready-made sample font. GlyphProgram
 * gathers 16-bit drawing words, a FontSpec holds them with its metrics, and FontResource collects
 * the fonts and any overrides. Nothing is laid out until Layout() or ToBytes() runs Write(), so
 * both work from the same pass and the reported offsets match the bytes. The overrides replace
 * single stored values while the data stays as it is, which makes it possible to build files whose
 * counts, sizes or tags disagree with their contents.
 */
#include "font_builder.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace dgntest {
namespace {

constexpr uint32_t kDirectoryOffsetAt = 76;
constexpr uint32_t kDirectoryCountAt = 80;
constexpr uint32_t kFormatAt = 84;
constexpr size_t kFileHeaderBytes = 96;
constexpr size_t kDirectoryEntryBytes = 24;
constexpr size_t kItemBytes = 32;
constexpr size_t kFontHeaderBytes = 96;
constexpr size_t kGlyphRecordBytes = 20;
constexpr size_t kGlyphHeaderBytes = 12;

// Indexed by the enum below, so the two must keep the same order.
constexpr uint32_t kTags[] = {kFontTagHeaders, kFontTagGlyphs,  kFontTagGlyphOffsets,
                              kFontTagVectors, kFontTagNumbers, kFontTagNames,
                              kFontTagUnused};
enum { kHeaders, kGlyphs, kOffsets, kVectors, kNumbers, kNames, kUnused, kTagCount };

void Append16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Append32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Pads by the vector's own size, which equals file alignment only for a buffer that starts at the
// file's first byte.
void Align4(std::vector<uint8_t>& out) {
    while (out.size() % 4 != 0)
        out.push_back(0);
}

uint32_t Offset32(size_t at) {
    if (at > UINT32_MAX) throw std::out_of_range("font resource larger than 4 GB");
    return static_cast<uint32_t>(at);
}

} // namespace

GlyphProgram& GlyphProgram::Stroke(const std::vector<Point2>& points) {
    return Part(points, 1);
}

// Appends the operation, the number of points and then each x and y: a stroke from (0, 0) to (0,
// 400) becomes 1, 2, 0, 0, 0, 400.
GlyphProgram& GlyphProgram::Part(const std::vector<Point2>& points, int16_t operation) {
    // The count is stored in a signed 16-bit word, so 32767 is the most it can hold.
    if (points.size() > 0x7FFF) throw std::invalid_argument("too many points for one operation");
    words_.push_back(operation);
    words_.push_back(static_cast<int16_t>(points.size()));
    for (const Point2& p : points) {
        if (p.x < INT16_MIN || p.x > INT16_MAX || p.y < INT16_MIN || p.y > INT16_MAX)
            throw std::out_of_range("glyph point outside 16 bits");
        words_.push_back(static_cast<int16_t>(p.x));
        words_.push_back(static_cast<int16_t>(p.y));
    }
    return *this;
}

// Adds a single word with no count or points after it; 1 to 5 are refused because they are
// operations, which a count follows.
GlyphProgram& GlyphProgram::End(int16_t operation) {
    if (operation >= 1 && operation <= 5) throw std::invalid_argument("1-5 are not end words");
    words_.push_back(operation);
    return *this;
}

// Appends the words unchecked, which allows sequences that Part() and End() refuse.
GlyphProgram& GlyphProgram::Words(const std::vector<int16_t>& words) {
    words_.insert(words_.end(), words.begin(), words.end());
    return *this;
}

void PutUInt16LE(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    // Called only for its exception: if the field's last byte lies outside the buffer, nothing has
    // been written yet.
    bytes.at(at + 1);
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutUInt32LE(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes.at(at + 3);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The format decides byte order and padding in Write(), so it is limited to the known ones;
// FormatCode() can still put any other number into the file.
FontResource::FontResource(uint32_t format) : format_(format) {
    if (format != 1 && format != 6 && format != 10 && format != 20)
        throw std::invalid_argument("the layout follows format 1, 6, 10 or 20 (see FormatCode)");
}

FontResource& FontResource::Add(const FontSpec& font) {
    fonts_.push_back(font);
    return *this;
}

FontResource& FontResource::FormatCode(uint32_t code) {
    formatCode_ = code;
    return *this;
}

FontResource& FontResource::DirectoryCount(uint32_t count) {
    directoryCount_ = count;
    return *this;
}

// Leaves out the tag's directory entry and item table. The data it would have pointed to is still
// written.
FontResource& FontResource::OmitTag(uint32_t tag) {
    omitted_.push_back(tag);
    return *this;
}

FontResource& FontResource::ReverseNameTable(bool on) {
    reverseNames_ = on;
    return *this;
}

FontResource& FontResource::NumberTableCount(uint32_t count) {
    numberCount_ = count;
    return *this;
}

// Shortens only the bytes; the layout keeps describing the full file, and a cut beyond its end
// changes nothing.
FontResource& FontResource::CutAt(size_t bytes) {
    cut_ = bytes;
    return *this;
}

FontLayout FontResource::Layout() const {
    FontLayout layout;
    Write(&layout);
    return layout;
}

std::vector<uint8_t> FontResource::ToBytes() const {
    FontLayout layout;
    return Write(&layout);
}

std::vector<uint8_t> FontResource::Write(FontLayout* layout) const {
    // Only the values of the number and name tables are swapped for format 6; header, directory,
    // items and glyph data stay little-endian.
    const bool bigEndian = format_ == 6;
    std::vector<uint8_t> out(kFileHeaderBytes, 0);
    // Table values in the format's byte order.
    auto table32 = [&](uint32_t v) {
        // Swapped first and then appended low byte first, so 1 comes out as 00 00 00 01.
        if (bigEndian) v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
        Append32(out, v);
    };

    // The directory, then an item table per tag; offsets are filled in as parts are laid out.
    std::vector<int> listed;
    // With all seven tags listed, the directory takes 96 to 264 (7 entries of 24 bytes) and the
    // item tables start at 264. Positions are kept as offsets, not pointers, because out is
    // reallocated as it grows.
    for (int t = 0; t < kTagCount; ++t)
        if (std::find(omitted_.begin(), omitted_.end(), kTags[t]) == omitted_.end())
            listed.push_back(t);
    layout->directory = out.size();
    PutUInt32LE(out, kDirectoryOffsetAt, Offset32(out.size()));
    PutUInt32LE(out, kDirectoryCountAt,
                directoryCount_.value_or(static_cast<uint32_t>(listed.size())));
    PutUInt32LE(out, kFormatAt, formatCode_.value_or(format_));
    out.resize(out.size() + listed.size() * kDirectoryEntryBytes, 0);

    size_t itemTable[kTagCount] = {};
    for (size_t i = 0; i < listed.size(); ++i) {
        const int t = listed[i];
        // The number and name tables cover all fonts at once and need one item; the headers,
        // glyphs, offsets and vectors have one item per font.
        const size_t items = (t == kNumbers || t == kNames || t == kUnused) ? 1 : fonts_.size();
        itemTable[t] = out.size();
        layout->itemTables.push_back(out.size());
        const size_t entry = layout->directory + i * kDirectoryEntryBytes;
        PutUInt32LE(out, entry, static_cast<uint32_t>(i));
        PutUInt32LE(out, entry + 4, kTags[t]);
        PutUInt32LE(out, entry + 8, static_cast<uint32_t>(items));
        PutUInt32LE(out, entry + 12, Offset32(out.size()));
        // Without fonts, room for one item is still reserved, though the directory entry says 0
        // items.
        out.resize(out.size() + std::max<size_t>(items, 1) * kItemBytes, 0);
    }
    auto setItem = [&](int t, size_t index, size_t data, std::optional<uint32_t> size) {
        // Zero can stand for "not listed" because a real item table lies behind the 96-byte file
        // header.
        if (itemTable[t] == 0) return; // the tag is not listed
        const size_t item = itemTable[t] + index * kItemBytes;
        PutUInt32LE(out, item + 8, Offset32(data));
        if (size) PutUInt32LE(out, item + 12, *size);
    };

    // Number and name tables.
    auto writeEntry = [&](uint32_t number, const FontSpec& font) {
        Append32(out, 0);
        Append32(out, 0);
        table32(number);
        Append32(out, 0);
        // The terminating zero is part of the string here, so it is counted and written: "SAMPLE"
        // has length 7. An override changes the stored length but not the bytes that follow.
        const std::string name = font.name + '\0';
        table32(font.tableNameLength.value_or(static_cast<uint32_t>(name.size())));
        out.insert(out.end(), name.begin(), name.end());
        // An entry is 20 bytes plus the name, 27 for "SAMPLE". Format 1 packs entries without
        // padding; the others fill up to 28.
        if (format_ != 1) Align4(out);
    };
    layout->numberTable = out.size();
    setItem(kNumbers, 0, out.size(), std::nullopt);
    size_t numbers = 0;
    for (const FontSpec& font : fonts_)
        numbers += font.numbers.size();
    Append32(out, 0);
    table32(numberCount_.value_or(static_cast<uint32_t>(numbers)));
    // A font with several numbers gets one entry for each, repeating its name.
    for (const FontSpec& font : fonts_)
        for (uint32_t number : font.numbers)
            writeEntry(number, font);
    layout->nameTable = out.size();
    setItem(kNames, 0, out.size(), std::nullopt);
    Append32(out, 0);
    table32(static_cast<uint32_t>(fonts_.size()));
    for (size_t n = 0; n < fonts_.size(); ++n) {
        // Reversing changes the order of the entries, not their indexes: three fonts are listed as
        // 2, 1, 0, each with its own name.
        const size_t index = reverseNames_ ? fonts_.size() - 1 - n : n;
        writeEntry(static_cast<uint32_t>(index), fonts_[index]);
    }
    // Needed for format 1, whose unpadded entries can end anywhere; the parts below start on
    // multiples of four.
    Align4(out);

    // Each font's header and name, glyph table, vector offsets and vector data.
    for (size_t index = 0; index < fonts_.size(); ++index) {
        const FontSpec& font = fonts_[index];
        const size_t header = out.size();
        layout->headers.push_back(header);
        setItem(kHeaders, index, header, std::nullopt);
        out.resize(out.size() + kFontHeaderBytes, 0);
        const auto glyphCount = static_cast<uint16_t>(font.glyphs.size());
        // An override changes the count in the header only; the glyph table still has a record for
        // each glyph.
        PutUInt16LE(out, header + 32, font.glyphCount.value_or(glyphCount));
        PutUInt16LE(out, header + 38, font.defaultChar);
        PutUInt16LE(out, header + 48, font.heightMatch);
        PutUInt16LE(out, header + 50, font.height);
        PutUInt16LE(out, header + 52, font.width);
        PutUInt16LE(out, header + 54, font.heightAlt);
        PutUInt16LE(out, header + 56, font.spaceAdvance);
        PutUInt16LE(out, header + 60, font.blankAdvance);
        PutUInt16LE(out, header + 72, font.heightSelect);
        // Counts the terminating zero, which is written with the name directly after the 96-byte
        // header.
        PutUInt16LE(out, header + 90, static_cast<uint16_t>(font.name.size() + 1));
        out.insert(out.end(), font.name.begin(), font.name.end());
        out.push_back(0);
        Align4(out);

        layout->glyphTables.push_back(out.size());
        setItem(kGlyphs, index, out.size(), std::nullopt);
        for (const FontGlyph& glyph : font.glyphs) {
            Append16(out, glyph.code);
            Append16(out, glyph.advance);
            // Code and advance fill the first 4 of the record's 20 bytes; the rest stays zero.
            out.resize(out.size() + kGlyphRecordBytes - 4, 0);
        }

        // The programs' places first, so the offsets precede the data they point into.
        std::vector<uint8_t> vectors;
        layout->glyphOffsets.push_back(out.size());
        setItem(kOffsets, index, out.size(), std::nullopt);
        for (const FontGlyph& glyph : font.glyphs) {
            const std::vector<int16_t>& words = glyph.program.ToWords();
            // Offsets count from the start of this font's vector data, not from the start of the
            // file.
            const size_t at = vectors.size();
            // A program of 8 words takes 12 + 16 = 28 bytes. An empty one takes none, not even a
            // header, and its offset equals that of the glyph after it.
            const size_t size = words.empty() ? 0 : kGlyphHeaderBytes + 2 * words.size();
            if (!words.empty()) {
                vectors.resize(vectors.size() + kGlyphHeaderBytes, 0);
                for (int16_t w : words)
                    Append16(vectors, static_cast<uint16_t>(w));
            }
            Append32(out, glyph.offset.value_or(Offset32(at)));
            Append32(out, glyph.size.value_or(Offset32(size)));
        }
        // The padding is zero bytes after the last program; they count towards the size stored
        // below unless vectorSize overrides it.
        vectors.resize(vectors.size() + font.vectorPadding, 0);
        layout->vectorData.push_back(out.size());
        // The only item that is given a size; the others leave that field zero.
        setItem(kVectors, index, out.size(), font.vectorSize.value_or(Offset32(vectors.size())));
        out.insert(out.end(), vectors.begin(), vectors.end());
        Align4(out);
    }
    // Taken before the cut, so size is that of the complete file.
    layout->size = out.size();
    if (cut_ && *cut_ < out.size()) out.resize(*cut_);
    return out;
}

namespace {

// Glyphs on a grid of 50 units, x 0-8 and y 0-12: strokes separated by "|", points
// "x,y" separated by blanks; a leading "#" makes every stroke a part of the filled outline.
GlyphProgram Drawn(const std::string& spec) {
    // Reads the spec from left to right, gathering points until a "|" or the end hands them over
    // as one stroke or part.
    GlyphProgram program;
    const bool filled = !spec.empty() && spec[0] == '#';
    std::vector<Point2> points;
    auto flush = [&] {
        // An empty group is dropped, so a doubled or trailing "|" adds no operation without
        // points.
        if (points.empty()) return;
        if (filled)
            program.Part(points);
        else
            program.Stroke(points);
        points.clear();
    };
    size_t i = filled ? 1 : 0;
    while (i < spec.size()) {
        const char c = spec[i];
        if (c == '|') {
            flush();
            ++i;
        } else if (c == ' ') {
            ++i;
        } else {
            int x = 0, y = 0, used = 0;
            // %n stores how many characters the pair used and does not count in the result, so 2
            // means both numbers were read. "8,12" uses 4 characters and gives the point (400,
            // 600).
            if (std::sscanf(spec.c_str() + i, "%d,%d%n", &x, &y, &used) != 2)
                throw std::invalid_argument("bad glyph point in \"" + spec + "\"");
            points.push_back({x * 50, y * 50});
            i += static_cast<size_t>(used);
        }
    }
    flush();
    return program;
}

struct SampleGlyph {
    char code;
    const char* spec;
};

// Filled outlines leave out the repeated first point, as in '.', while stroked loops such as 'D'
// return to it, since a stroke draws only between the points given. There is no entry for the
// blank; its width comes from spaceAdvance.
const SampleGlyph kSampleGlyphs[] = {
    {'A', "0,0 0,8 4,12 8,8 8,0 | 0,6 8,6"},
    {'B', "0,0 0,12 6,12 8,10 8,8 6,6 0,6 | 6,6 8,4 8,2 6,0 0,0"},
    {'C', "8,10 6,12 2,12 0,10 0,2 2,0 6,0 8,2"},
    {'D', "0,0 0,12 5,12 8,9 8,3 5,0 0,0"},
    {'E', "8,12 0,12 0,0 8,0 | 0,6 6,6"},
    {'F', "8,12 0,12 0,0 | 0,6 6,6"},
    {'G', "8,10 6,12 2,12 0,10 0,2 2,0 6,0 8,2 8,5 4,5"},
    {'H', "0,0 0,12 | 8,0 8,12 | 0,6 8,6"},
    {'I', "2,12 6,12 | 4,12 4,0 | 2,0 6,0"},
    {'J', "8,12 8,2 6,0 2,0 0,2"},
    {'K', "0,0 0,12 | 8,12 0,5 | 2,7 8,0"},
    {'L', "0,12 0,0 8,0"},
    {'M', "0,0 0,12 4,6 8,12 8,0"},
    {'N', "0,0 0,12 8,0 8,12"},
    {'O', "#2,0 6,0 8,2 8,10 6,12 2,12 0,10 0,2 | 3,2 5,2 6,3 6,9 5,10 3,10 2,9 2,3"},
    {'P', "0,0 0,12 6,12 8,10 8,8 6,6 0,6"},
    {'Q', "2,0 6,0 8,2 8,10 6,12 2,12 0,10 0,2 2,0 | 5,3 8,0"},
    {'R', "0,0 0,12 6,12 8,10 8,8 6,6 0,6 | 4,6 8,0"},
    {'S', "8,10 6,12 2,12 0,10 0,8 2,6 6,6 8,4 8,2 6,0 2,0 0,2"},
    {'T', "0,12 8,12 | 4,12 4,0"},
    {'U', "0,12 0,2 2,0 6,0 8,2 8,12"},
    {'V', "0,12 4,0 8,12"},
    {'W', "0,12 2,0 4,6 6,0 8,12"},
    {'X', "0,0 8,12 | 0,12 8,0"},
    {'Y', "0,12 4,6 8,12 | 4,6 4,0"},
    {'Z', "0,12 8,12 0,0 8,0"},
    {'0', "2,0 6,0 8,2 8,10 6,12 2,12 0,10 0,2 2,0 | 1,1 7,11"},
    {'1', "2,10 4,12 4,0 | 2,0 6,0"},
    {'2', "0,10 2,12 6,12 8,10 8,8 0,0 8,0"},
    {'3', "0,10 2,12 6,12 8,10 8,8 6,6 8,4 8,2 6,0 2,0 0,2 | 3,6 6,6"},
    {'4', "6,0 6,12 0,4 8,4"},
    {'5', "8,12 0,12 0,7 6,7 8,5 8,2 6,0 0,0"},
    {'6', "8,10 6,12 2,12 0,10 0,2 2,0 6,0 8,2 8,5 6,7 0,7"},
    {'7', "0,12 8,12 3,0"},
    {'8', "2,6 0,8 0,10 2,12 6,12 8,10 8,8 6,6 2,6 0,4 0,2 2,0 6,0 8,2 8,4 6,6"},
    {'9', "0,2 2,0 6,0 8,2 8,10 6,12 2,12 0,10 0,7 2,5 8,5"},
    {'.', "#3,0 5,0 5,2 3,2"},
    {'-', "#1,5 7,5 7,7 1,7"},
    {'+', "#3,2 5,2 5,5 8,5 8,7 5,7 5,10 3,10 3,7 0,7 0,5 3,5"},
    {'/', "0,0 8,12"},
    {',', "5,2 5,1 3,0"},
    {':', "#3,0 5,0 5,2 3,2 | 3,6 5,6 5,8 3,8"},
    {'(', "5,12 3,10 3,2 5,0"},
    {')', "3,12 5,10 5,2 3,0"},
    {'=', "1,4 7,4 | 1,8 7,8"},
    {'?', "0,10 2,12 6,12 8,10 8,8 4,5 4,3 | 4,1 4,0"},
};

} // namespace

FontSpec SampleFontSpec(const std::vector<uint32_t>& numbers) {
    FontSpec font;
    font.numbers = numbers;
    font.name = "SAMPLE";
    // The grid's top, 12 * 50 = 600, equals the height. Glyphs are at most 8 * 50 = 400 wide, so
    // an advance of 600 leaves 200 before the next one.
    font.width = 600;
    font.height = 600;
    font.spaceAdvance = 600;
    // Has to be a character in the table above, so that the default has a drawing.
    font.defaultChar = '?';
    for (const SampleGlyph& g : kSampleGlyphs) {
        const GlyphProgram program = Drawn(g.spec);
        font.glyphs.push_back({static_cast<uint16_t>(g.code), 600, program, {}, {}});
        // Lower case reuses the capital's program, which turns the 46 table entries into 72
        // glyphs.
        if (g.code >= 'A' && g.code <= 'Z')
            font.glyphs.push_back(
                {static_cast<uint16_t>(g.code - 'A' + 'a'), 600, program, {}, {}});
    }
    return font;
}

// An unknown format makes the FontResource constructor throw. The numbers are passed on as given;
// an empty list produces a number table without entries.
FontResource SampleFont(uint32_t format, const std::vector<uint32_t>& numbers) {
    FontResource resource(format);
    resource.Add(SampleFontSpec(numbers));
    return resource;
}

} // namespace dgntest
