// Settings elements among the graphics: group data (colour table, named views, reference
// attachments), level symbology, and application elements (level names, view fill,
// tag-set definitions, reference attachments). They draw nothing; an element too short
// for the fields it should hold is ignored.
#include <algorithm>
#include <cstdio>

#include "dgn_parser.h"
#include "dgn_text.h"
#include "geometry.h"

namespace {

constexpr unsigned kColorTableLevel = 1;
constexpr unsigned kNamedViewLevel = 3;
constexpr unsigned kGroupReferenceLevel = 9;
constexpr unsigned kAppReferenceLevel = 5;
constexpr unsigned kLevelNamesLevel = 6;
constexpr unsigned kViewFillLevel = 9;
constexpr unsigned kTagSetLevel = 24;

constexpr std::size_t kColorScreenFlag = 36; // 0: the table of the design's screen
constexpr std::size_t kColorTriplets = 41;   // entry 0; the triplet at 38 is not used
constexpr std::size_t kNamedViewName = 36;   // 27 Radix-50 characters in 9 words
constexpr std::size_t kNamedViewFlags = 56;  // bit 7: the element holds a view
constexpr std::size_t kNamedViewRotation = 90;
constexpr std::size_t kLevelSymbologyCode = 24;
constexpr std::size_t kLevelSymbologyWords = 28; // levels 1-63
constexpr std::size_t kLevelNamesFlag = 38;      // 0 for a level-name table
constexpr std::size_t kLevelNamesCount = 40;
constexpr std::size_t kLevelEntries = 42;
constexpr std::size_t kLevelEntryBytes = 104;
constexpr std::size_t kLevelNameChars = DGN_LEVEL_NAME_CHARS - 1; // 33

// Override flags set by each level symbology code (style, weight, colour); codes of 8 and
// above set none.
constexpr bool kOverrides[8][3] = {
    {true, false, false}, {false, false, false}, {true, true, false}, {false, true, false},
    {true, false, true},  {false, false, true},  {true, true, true},  {false, true, true},
};

} // namespace

int CDgnParser::ReadGroupData(CDgnScaleContext& sc, const DgnElementView& e) {
    if (pass_->Nested()) return 0;
    switch (e.Level()) {
    case kColorTableLevel:
        ReadColorTable(sc, e);
        return 0;
    case kNamedViewLevel:
        ReadNamedView(sc, e);
        return 0;
    case kGroupReferenceLevel:
        return DrawReferenceFile(sc, e);
    default:
        return 0;
    }
}

void CDgnParser::ReadColorTable(CDgnScaleContext&, const DgnElementView& e) {
    if (!e.Has(kColorTriplets, 3 * 255) || e.Int16At(kColorScreenFlag) != 0) return;
    for (std::size_t i = 0; i < 255; ++i) {
        const std::size_t at = kColorTriplets + 3 * i;
        design.colorTable[i] = DgnColor{e.Byte(at), e.Byte(at + 1), e.Byte(at + 2), 0};
    }
}

void CDgnParser::ReadNamedView(CDgnScaleContext& sc, const DgnElementView& e) {
    const std::size_t rotationBytes = sc.is3D ? 72 : 32;
    if (!e.Has(kNamedViewRotation, rotationBytes) || !(e.Byte(kNamedViewFlags) & 0x80)) return;

    std::uint16_t words[9];
    for (int i = 0; i < 9; ++i)
        words[i] = e.WordAt(kNamedViewName + 2u * i);
    char name[28];
    Rad50ToText(27, words, name);
    TrimTrailingBlanks(name);
    if (name[0] == '\0') {
        // The short name: two words 4 bytes into the linkage area, when it is there.
        const auto index = static_cast<std::int16_t>(e.Word(DGN_WORD_ATTR_INDEX));
        const std::size_t at = 2u * (DGN_WORD_PROPERTIES + static_cast<unsigned>(index)) + 4;
        if (index >= 0 && e.Has(at, 4)) {
            const std::uint16_t shortName[2] = {e.WordAt(at), e.WordAt(at + 2)};
            Rad50ToText(6, shortName, name);
            TrimTrailingBlanks(name);
        }
    }
    if (name[0] == '\0') std::snprintf(name, sizeof name, "View %d", viewCount + 1);

    double m[9];
    MatrixIdentity3(m);
    if (sc.is3D) {
        for (int i = 0; i < 9; ++i)
            m[i] = e.DoubleAt(kNamedViewRotation + 8u * i);
    } else {
        m[0] = e.DoubleAt(kNamedViewRotation);
        m[1] = e.DoubleAt(kNamedViewRotation + 8);
        m[3] = e.DoubleAt(kNamedViewRotation + 16);
        m[4] = e.DoubleAt(kNamedViewRotation + 24);
    }
    AddView(name, m);
}

int CDgnParser::ReadLevelSymbology(CDgnScaleContext&, const DgnElementView& e) {
    if (pass_->Nested() && pen->refLevelSymbology) return 0;
    if (!e.Has(kLevelSymbologyWords, 2 * 63)) return 0;
    for (int i = 0; i < 63; ++i)
        pen->levelSymbology->words[i] = e.WordAt(kLevelSymbologyWords + 2u * i);
    const unsigned code = e.Byte(kLevelSymbologyCode);
    if (code < 8) {
        if (kOverrides[code][0]) pen->levelSymbology->styleOverride = 1;
        if (kOverrides[code][1]) pen->levelSymbology->weightOverride = 1;
        if (kOverrides[code][2]) pen->levelSymbology->colorOverride = 1;
    }
    return 0;
}

int CDgnParser::ReadApplicationElement(CDgnScaleContext& sc, const DgnElementView& e) {
    switch (e.Level()) {
    case kAppReferenceLevel:
        return pass_->Nested() ? 0 : DrawReferenceFile(sc, e);
    case kLevelNamesLevel:
        ReadLevelNames(e);
        return 0;
    case kViewFillLevel:
        if (!pass_->Nested() && activeView >= 0 && activeView <= 7) {
            const std::size_t at = 52 + 120u * static_cast<unsigned>(activeView);
            if (e.Has(at, 1)) design.viewFill = e.Byte(at) & 1u;
        }
        return 0;
    case kTagSetLevel:
        return ReadTagSetDefinition(sc, e);
    default:
        return 0;
    }
}

// Entries of 104 bytes: a level number (1-64; others are ignored) and its NUL-terminated
// name, kept to 33 characters. Only entries the element holds whole are read.
void CDgnParser::ReadLevelNames(const DgnElementView& e) {
    if (!e.Has(kLevelNamesFlag, 4) || e.Int16At(kLevelNamesFlag) != 0) return;
    const std::size_t held =
        e.ByteCount() > kLevelEntries ? (e.ByteCount() - kLevelEntries) / kLevelEntryBytes : 0;
    const int declared = e.Int16At(kLevelNamesCount);
    const std::size_t count = declared > 0 ? std::min<std::size_t>(declared, held) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kLevelEntries + kLevelEntryBytes * i;
        const int level = e.Int16At(at);
        if (level < 1 || level > DGN_LEVEL_COUNT) continue;
        char* name = levelNames[level - 1];
        std::size_t n = 0;
        for (; n < kLevelNameChars && n + 2 < kLevelEntryBytes; ++n) {
            const std::uint8_t c = e.Byte(at + 2 + n);
            if (c == 0) break;
            name[n] = static_cast<char>(c);
        }
        name[n] = '\0';
    }
}
