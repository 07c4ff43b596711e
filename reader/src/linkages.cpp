// The three linkage scanners: solid fill colour, hatch pattern and association ID.
#include "dgn_parser.h"
#include "linkage_walk.h"

namespace {

// The least length, in words, that must lie inside the held element before a fill colour linkage
// counts, although the index itself is read from word 4.
constexpr unsigned kFillColorWords = 8;

bool IsFillColorLinkage(const DgnElementView& e, const DgnLinkageWalk& walk, const DgnLinkage& l) {
    // The walk vouches only for the header and user ID, so Holds must come before the reads of
    // words 2 and 3.
    return l.userId == DGN_USER_ID_FILL_COLOR && walk.Holds(l.offset, 4) &&
           e.Word(l.offset + 2) == 0x0802 && e.Word(l.offset + 3) == 0x0001;
}

// Linkage words of spacing1, angle1, spacing2, angle2 by pattern sub-ID (0: absent);
// false for a sub-ID the reader does not know.
bool PatternLayout(std::uint16_t subId, unsigned words[4]) {
    switch (subId) {
    case 0x1B83:
    case 0x1B81:
    case 0x1F83:
    case 0x0F83:
        words[0] = 4, words[1] = 8, words[2] = 0, words[3] = 0;
        return true;
    case 0x1B8F:
        words[0] = 4, words[1] = 8, words[2] = 12, words[3] = 16;
        return true;
    // Here both spacings come first (words 4 and 8), then both angles (12 and 16), so the middle
    // two entries swap against 0x1B8F.
    case 0x1B8D:
        words[0] = 4, words[1] = 12, words[2] = 8, words[3] = 16;
        return true;
    default:
        return false;
    }
}

} // namespace

HRESULT CDgnParser::GetFillColorLinkage(const DgnElementView& e, std::uint32_t* colorIndex) {
    // On every failure colorIndex keeps the caller's value.
    if (!(e.Properties() & DGN_PROP_HAS_LINKAGES)) return E_FAIL;
    DgnLinkageWalk walk(e);
    DgnLinkage l;
    while (walk.Next(&l)) {
        if (!IsFillColorLinkage(e, walk, l)) continue;
        // The first one decides: it counts only when all of it lies inside the element.
        if (!walk.Holds(l.offset, kFillColorWords)) return E_FAIL;
        *colorIndex = e.Word(l.offset + 4);
        return S_OK;
    }
    return E_FAIL;
}

// Whichever known linkage comes first in the element decides, solid or hatch; a truncated one ends
// the search with kind 0.
HRESULT CDgnParser::GetFillLinkage(const DgnElementView& e, std::uint32_t* kind,
                                   DgnFillInfo* info) {
    *kind = 0;
    DgnLinkageWalk walk(e);
    DgnLinkage l;
    while (walk.Next(&l)) {
        if (IsFillColorLinkage(e, walk, l)) {
            if (!walk.Holds(l.offset, kFillColorWords)) return E_FAIL;
            info->colorIndex = e.Word(l.offset + 4);
            *kind = DGN_FILL_SOLID;
            return S_OK;
        }
        unsigned at[4];
        if (l.userId != DGN_USER_ID_PATTERN || !walk.Holds(l.offset, 4) ||
            e.Word(l.offset + 3) != 0x4000 || !PatternLayout(e.Word(l.offset + 2), at))
            continue;
        // A D-float takes four words, so two parameters need 8 + 4 = 12 words and four need 16 + 4
        // = 20.
        const unsigned last = at[3] ? 16u : 8u; // the last parameter's first word
        if (!walk.Holds(l.offset, last + 4)) return E_FAIL;
        double v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = at[i] ? e.DoubleAt(2u * (l.offset + at[i])) : 0.0;
        info->spacing1 = v[0];
        info->angle1 = v[1];
        info->spacing2 = v[2];
        info->angle2 = v[3];
        *kind = DGN_FILL_HATCH;
        return S_OK;
    }
    return E_FAIL;
}

std::uint32_t CDgnParser::GetAssocIdLinkage(const DgnElementView& e) {
    DgnLinkageWalk walk(e);
    DgnLinkage l;
    while (walk.Next(&l)) {
        if (l.userId != DGN_USER_ID_ASSOC) continue;
        if (!walk.Holds(l.offset, 4)) return 0;
        // Words 2 and 3 hold the ID; with the linkage at word 40 it is read from byte 2 * 42 = 84.
        // A result of 0 means no ID.
        return static_cast<std::uint32_t>(e.Int32LEAt(2u * (l.offset + 2)));
    }
    return 0;
}
