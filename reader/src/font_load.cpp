// The font resource: the file checked at the start of a read, fonts loaded on first use
// and cached for the read. Every count, offset and size the file gives is checked against
// what the file holds before it is used.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "dgn_parser.h"
#include "font_resource.h"

using namespace dgnfont;

namespace {

// The directory tags a font needs, in the order of the item tables below.
constexpr std::uint32_t kTags[] = {kTagHeaders, kTagGlyphs,  kTagGlyphOffsets,
                                   kTagVectors, kTagNumbers, kTagNames};
enum TableSlot { kHeaders, kGlyphs, kGlyphOffsets, kVectors, kNumbers, kNames, kTableCount };

struct ItemTables {
    std::uint32_t offset[kTableCount] = {};
    bool found[kTableCount] = {};
};

// The directory, each known tag's item table (a later entry of a tag wins). The entry
// count is held to the entries the file can hold.
bool ReadDirectory(DgnFontFile& file, ItemTables* tables) {
    file.Seek(kDirectoryOffsetAt);
    const std::uint32_t at = file.ReadUInt32();
    const std::uint32_t count = file.ReadUInt32();
    if (file.Failed() || !file.Seek(at)) return false;
    const std::uint64_t entries =
        std::min<std::uint64_t>(count, file.Remaining() / kDirectoryEntryBytes);
    for (std::uint64_t i = 0; i < entries; ++i) {
        std::uint8_t entry[kDirectoryEntryBytes];
        if (!file.Read(entry, sizeof entry)) return false;
        const auto tag = static_cast<std::uint32_t>(dgn::Int32LittleEndian(entry + kEntryTagAt));
        for (int t = 0; t < kTableCount; ++t) {
            if (tag != kTags[t]) continue;
            tables->offset[t] =
                static_cast<std::uint32_t>(dgn::Int32LittleEndian(entry + kEntryTableAt));
            tables->found[t] = true;
        }
    }
    return std::all_of(std::begin(tables->found), std::end(tables->found),
                       [](bool f) { return f; });
}

// A field of item `index` of an item table; the file fails when it lies outside.
std::uint32_t ItemField(DgnFontFile& file, std::uint32_t table, std::uint64_t index,
                        std::uint32_t field) {
    file.Seek(table + index * kItemBytes + field);
    return file.ReadUInt32();
}

// The bytes a table entry's name takes in the file.
std::uint64_t StoredNameBytes(std::uint32_t length, std::uint32_t format) {
    return format == 1 ? length : (static_cast<std::uint64_t>(length) + 3) / 4 * 4;
}

// A number- or name-table entry: its number and the first kTableNameBytes bytes of its
// name, zero-filled; the file stands after the entry. False when the file ends first.
bool ReadTableEntry(DgnFontFile& file, std::uint32_t* number, char (&name)[kTableNameBytes]) {
    file.Skip(8);
    *number = file.ReadFontUInt32();
    file.Skip(4);
    const std::uint32_t length = file.ReadFontUInt32();
    const std::uint64_t stored = StoredNameBytes(length, file.Format());
    const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(length, sizeof name));
    std::memset(name, 0, sizeof name);
    if (file.Failed() || stored > file.Remaining()) return false;
    const std::uint64_t after = file.Position() + stored;
    file.Read(name, kept);
    return file.Seek(after);
}

std::uint64_t TableEntries(DgnFontFile& file) {
    file.Skip(4);
    const std::uint32_t count = file.ReadFontUInt32();
    return std::min<std::uint64_t>(count, file.Remaining() / kTableEntryBytes);
}

} // namespace

bool CDgnParser::OpenFontResource(const char* path) {
    const int written =
        std::snprintf(fontSource.path, sizeof fontSource.path, "%s", path ? path : "");
    if (written < 0 || written >= static_cast<int>(sizeof fontSource.path)) {
        fontSource.path[0] = '\0'; // a path cut short would name another file
        return false;
    }
    DgnFontFile file(callback);
    if (!file.Open(fontSource.path)) return false;
    file.Seek(kFormatAt);
    const std::uint32_t format = file.ReadUInt32();
    if (file.Failed()) return false;
    fontSource.format = static_cast<std::int32_t>(format);
    return IsAcceptedFormat(format);
}

std::int64_t CDgnParser::FindFontIndex(DgnFontFile& file, std::uint32_t numberTable,
                                       std::uint32_t nameTable, std::uint32_t fontNumber) {
    char wanted[kTableNameBytes];
    char name[kTableNameBytes];
    std::uint32_t number = 0;
    bool found = false;
    if (!file.Seek(numberTable)) return -1;
    for (std::uint64_t i = 0, n = TableEntries(file); i < n && !found; ++i) {
        if (!ReadTableEntry(file, &number, wanted)) return -1;
        found = number == fontNumber;
    }
    if (!found || !file.Seek(nameTable)) return -1;
    for (std::uint64_t i = 0, n = TableEntries(file); i < n; ++i) {
        if (!ReadTableEntry(file, &number, name)) return -1;
        if (std::strncmp(name, wanted, sizeof name) == 0) return number;
    }
    return -1;
}

HRESULT CDgnParser::ReadFont(std::uint32_t fontNumber, DgnFontRecord* font) {
    DgnFontFile file(callback);
    if (!file.Open(fontSource.path)) return E_FAIL;
    file.Seek(kFormatAt);
    const std::uint32_t format = file.ReadUInt32();
    if (file.Failed() || !IsAcceptedFormat(format)) return E_FAIL;
    fontSource.format = static_cast<std::int32_t>(format);
    file.SetFormat(format);

    ItemTables tables;
    if (!ReadDirectory(file, &tables)) return E_FAIL;
    const std::uint32_t numbers = ItemField(file, tables.offset[kNumbers], 0, kItemDataAt);
    const std::uint32_t names = ItemField(file, tables.offset[kNames], 0, kItemDataAt);
    if (file.Failed()) return E_FAIL;
    const std::int64_t index = FindFontIndex(file, numbers, names, fontNumber);
    if (index < 0) return E_FAIL;
    const auto k = static_cast<std::uint64_t>(index);

    // The header, and as much of the name after it as the record holds.
    font->fontNumber = fontNumber;
    file.Seek(ItemField(file, tables.offset[kHeaders], k, kItemDataAt));
    file.Read(font->header, sizeof font->header);
    const std::uint16_t nameLength = HeaderField(*font, kNameLength) != 0
                                         ? HeaderField(*font, kNameLength)
                                         : HeaderField(*font, kNameLengthAlt);
    file.Read(font->name, std::min<std::size_t>(nameLength, sizeof font->name - 1));
    float sx = 0, sy = 0;
    if (file.Failed() || !FontScales(*font, 1, 1, &sx, &sy)) return E_FAIL;

    // The glyph table and the vector offsets, refused unless the file holds all of them.
    const std::uint32_t count = HeaderField(*font, kGlyphCount);
    file.Seek(ItemField(file, tables.offset[kGlyphs], k, kItemDataAt));
    if (file.Failed() || std::uint64_t{count} * kGlyphRecordBytes > file.Remaining()) return E_FAIL;
    font->glyphs.resize(count);
    for (DgnGlyph& glyph : font->glyphs) {
        std::uint8_t record[kGlyphRecordBytes];
        file.Read(record, sizeof record);
        glyph.code = dgn::Word(record);
        glyph.advance = dgn::Word(record + 2);
    }
    file.Seek(ItemField(file, tables.offset[kGlyphOffsets], k, kItemDataAt));
    if (file.Failed() || std::uint64_t{count} * kGlyphOffsetBytes > file.Remaining()) return E_FAIL;
    font->glyphOffsets.resize(count);
    for (DgnGlyphOffset& glyph : font->glyphOffsets) {
        glyph.offset = file.ReadUInt32();
        glyph.size = file.ReadUInt32();
    }

    // The vector data, limited to what the file holds; small data is kept in memory.
    const std::uint32_t vectorAt = ItemField(file, tables.offset[kVectors], k, kItemDataAt);
    const std::uint32_t vectorSize = ItemField(file, tables.offset[kVectors], k, kItemSizeAt);
    if (file.Failed()) return E_FAIL;
    font->vectorOffset = vectorAt;
    font->vectorSize = vectorAt < file.Size() ? std::min(vectorSize, file.Size() - vectorAt) : 0;
    if (font->vectorSize < kMaxVectorsInMemory) {
        font->vectors.resize(font->vectorSize);
        if (font->vectorSize > 0 &&
            (!file.Seek(vectorAt) || !file.Read(font->vectors.data(), font->vectors.size())))
            return E_FAIL;
        font->vectorsLoaded = 1;
    }
    IndexGlyphs(*font);
    return S_OK;
}

HRESULT CDgnParser::LoadFont(int fontNumber, DgnFontRecord** record) {
    if (record == nullptr) return E_POINTER;
    *record = nullptr;
    const auto number = static_cast<std::uint32_t>(fontNumber);
    for (int i = 0; i < fontCount; ++i) {
        if (fonts[i] && fonts[i]->fontNumber == number) {
            *record = fonts[i].get();
            return S_OK;
        }
    }
    if (std::binary_search(failedFonts.begin(), failedFonts.end(), number) ||
        fontCount >= DGN_MAX_FONTS)
        return E_FAIL;
    try {
        auto font = std::make_unique<DgnFontRecord>();
        if (SUCCEEDED(ReadFont(number, font.get()))) {
            *record = font.get();
            fonts[fontCount++] = std::move(font);
            return S_OK;
        }
    } catch (const std::bad_alloc&) {
        // No memory for the font's tables: it fails as an unreadable font does.
    }
    try {
        failedFonts.insert(std::upper_bound(failedFonts.begin(), failedFonts.end(), number),
                           number);
    } catch (const std::bad_alloc&) {
        // Not remembered: the number is looked for again at its next use.
    }
    return E_FAIL;
}

void CDgnParser::FreeFonts() {
    for (auto& font : fonts)
        font.reset();
    fontCount = 0;
    failedFonts.clear();
}
