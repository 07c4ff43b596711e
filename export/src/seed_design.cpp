#include "seed_design.h"

#include <cstring>

#include "dgn/dgn_element.h"
#include "export_numbers.h"

namespace vnexport {
namespace {

using Seed = std::array<std::uint8_t, kSeedBytes>;

void PutWord(Seed& s, std::size_t at, std::uint16_t v) {
    vnexport::PutWord(&s[at], v);
}
void PutInt32(Seed& s, std::size_t at, std::int32_t v) {
    vnexport::PutUInt32(&s[at], static_cast<std::uint32_t>(v));
}
// The D-float 1.0: exponent 129, fraction 0 (the hidden bit gives 0.5).
void PutOne(Seed& s, std::size_t at) {
    PutWord(s, at, 0x4080);
}
// Word 0 (type and level) and word 1 (words to follow) of the element at `at`.
void PutHeader(Seed& s, std::size_t at, unsigned type, unsigned level,
               std::uint16_t wordsToFollow) {
    PutWord(s, at, static_cast<std::uint16_t>((type << DGN_TYPE_SHIFT) | level));
    PutWord(s, at + 2, wordsToFollow);
}
// The graphic header of an element without linkage that covers the whole design: the
// range's low corner all 0, its high corner all 0xFFFF, and an attribute index that
// points past the element's words.
void PutFullRange(Seed& s, std::size_t at, std::uint16_t wordsToFollow) {
    for (std::size_t w = DGN_WORD_RANGE + 6; w < DGN_WORD_GRAPHIC_GROUP; ++w)
        PutWord(s, at + 2 * w, 0xFFFF);
    PutWord(s, at + 2 * DGN_WORD_ATTR_INDEX,
            static_cast<std::uint16_t>(wordsToFollow - (DGN_WORD_PROPERTIES - DGN_HEADER_WORDS)));
}

constexpr std::size_t kHeader = 0, kSettings = 1536, kLevelSymbology = 1892, kSecondHeader = 2048,
                      kFontLibrary = 3584, kApplication = 3812, kViewSettings = 4416;

void PutViews(Seed& s) {
    for (std::size_t v = 0; v < 8; ++v) {
        const std::size_t at = kHeader + 46 + 118 * v;
        PutWord(s, at, v == 0 ? 0xB2FC : 0xB27C);
        for (std::size_t b = 0; b < 8; ++b)
            s[at + 2 + b] = 0xFF; // every level displayed
        if (v == 0) {
            PutInt32(s, at + 10, -3293);
            PutInt32(s, at + 14, -2106);
            PutInt32(s, at + 22, 122369);
            PutInt32(s, at + 26, 94811);
        }
        const std::size_t rotation = at + 34;
        PutOne(s, rotation);      // [0][0]
        PutOne(s, rotation + 24); // [1][1]: the fourth D-float of the 2-D identity
        PutOne(s, rotation + 72); // conversion factor
    }
}

void PutDesignHeader(Seed& s) {
    PutHeader(s, kHeader, DGN_TYPE_DESIGN_HEADER, DGN_DESIGN_HEADER_LEVEL,
              DGN_DESIGN_HEADER_WORDS_TO_FOLLOW);
    PutWord(s, kHeader + 4, 0x0801);
    s[kHeader + 44] = 0; // active view: the first that is on
    PutViews(s);
    PutInt32(s, kHeader + 1112, 10);   // sub-units per master unit
    PutInt32(s, kHeader + 1116, 1000); // design units per sub-unit
    std::memcpy(&s[kHeader + 1120], "mu", 2);
    std::memcpy(&s[kHeader + 1122], "su", 2);
}

void PutFontLibrary(Seed& s) {
    PutHeader(s, kFontLibrary, DGN_TYPE_GROUP_DATA, 2, 112);
    PutFullRange(s, kFontLibrary, 112);
    static const char kName[] = "HPT_DD_IGDS:FONTLIB. ";
    std::memcpy(&s[kFontLibrary + 36], kName, sizeof kName - 1);
    for (std::size_t b = 100; b < 228; ++b)
        s[kFontLibrary + b] = 0x7F;
    s[kFontLibrary + 226] = 0x7E;
}

Seed BuildSeed() {
    Seed s{};
    PutDesignHeader(s);
    PutHeader(s, kSettings, DGN_TYPE_DIGITIZER_SETUP, 0, 176);
    PutHeader(s, kLevelSymbology, DGN_TYPE_LEVEL_SYMBOLOGY, 0, 76);
    PutHeader(s, kSecondHeader, DGN_TYPE_DESIGN_HEADER, 1, DGN_DESIGN_HEADER_WORDS_TO_FOLLOW);
    PutWord(s, kSecondHeader + 28, 1);
    PutOne(s, kSecondHeader + 42);
    PutOne(s, kSecondHeader + 66);
    PutOne(s, kSecondHeader + 132);
    PutFontLibrary(s);
    PutHeader(s, kApplication, DGN_TYPE_APPLICATION, 7, 300);
    PutFullRange(s, kApplication, 300);
    PutHeader(s, kViewSettings, DGN_TYPE_APPLICATION, 9, 598);
    PutFullRange(s, kViewSettings, 598);
    s[kViewSettings + 52] = 0x01; // closed elements shown filled in view 1
    return s;
}

} // namespace

const std::array<std::uint8_t, kSeedBytes>& SeedDesign() {
    static const Seed seed = BuildSeed();
    return seed;
}

} // namespace vnexport
