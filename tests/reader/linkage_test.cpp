// The linkage walk and its three scanners: fill colour, hatch pattern, association ID.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dgn_builder.h"
#include "dgn_parser.h"
#include "recording_callback.h"

namespace {

using dgntest::Element;
using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint16_t>;

// An element's bytes in an element buffer, seen with the size its header declares (or
// with fewer held words, as an element cut at the buffer's end is).
struct Held {
    // The view is built over this array inside the same object, so a Held has to outlive each use
    // of its view. Scan takes it by reference, which keeps a temporary alive for the whole call.
    DgnElementBuffer buffer;
    DgnElementView view;
    explicit Held(const Element& element, std::size_t heldWords = SIZE_MAX) {
        const Bytes bytes = element.ToBytes();
        std::memcpy(buffer.bytes, bytes.data(), bytes.size());
        // The word at byte 2 counts the words after the first two, so 2 is added to get the
        // element's full length: words to follow of 38 declares 40 words.
        const unsigned declared = dgn::Word(buffer.bytes + 2) + 2u;
        // The default SIZE_MAX leaves the element's real length in force; a smaller heldWords
        // imitates an element cut off by the buffer.
        const std::size_t held = std::min<std::size_t>(heldWords, bytes.size() / 2);
        // The held count is also capped by the declared one. An element that declares less than
        // its bytes is seen at the declared length, and one that declares more keeps both numbers,
        // held smaller than declared.
        view = DgnElementView(buffer.bytes, std::min<std::size_t>(held, declared), declared);
    }
};

Element Square() {
    return dgntest::Shape2D({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
}

// Outcome of all three scanners on one element, so that each test can check the part it is about.
struct FillResult {
    HRESULT color;
    std::uint32_t colorIndex;
    HRESULT fill;
    std::uint32_t kind;
    DgnFillInfo info;
    std::uint32_t assoc;
};

// Runs the scanners on a fresh parser with no callback and no file, so the results depend on the
// element alone and nothing carries over between cases.
FillResult Scan(const Held& h) {
    CDgnParser p;
    FillResult r{};
    // A marker no case uses as a real index. It shows whether a failing scan wrote to its output;
    // the other outputs start at zero from the braces above.
    r.colorIndex = 0xDEAD;
    r.color = p.GetFillColorLinkage(h.view, &r.colorIndex);
    r.fill = p.GetFillLinkage(h.view, &r.kind, &r.info);
    r.assoc = p.GetAssocIdLinkage(h.view);
    return r;
}

// An unrelated linkage to step over. The low byte of its header counts the words after the header,
// so 0x1007 gives 7 + 1 = 8 words, and a walk that steps by any other length would miss the fill
// colour behind it.
const Words kOther8 = {0x1007, 0x1234, 1, 2, 3, 4, 5, 6};

TEST(Linkages, FillColourWalk) {
    struct Case {
        const char* name;
        Element element;
        HRESULT color;
        std::uint32_t colorIndex; // 0xDEAD: left unchanged
    } const cases[] = {
        {"plain", Square().Linkage(dgntest::FillColorLinkage(5)), S_OK, 5},
        {"index above 255 kept whole", Square().Linkage(dgntest::FillColorLinkage(300)), S_OK, 300},
        {"bit 11 clear", Square().Linkage(dgntest::FillColorLinkage(5)).LinkageBit(false), E_FAIL,
         0xDEAD},
        {"after a header-0 linkage (4 words)",
         Square().Linkage({0, 0x1234, 0x0802, 0x0001}).Linkage(dgntest::FillColorLinkage(6)), S_OK,
         6},
        {"after a header-0x8000 linkage (4 words)",
         Square().Linkage({0x8000, 0x0041, 0, 0}).Linkage(dgntest::FillColorLinkage(7)), S_OK, 7},
        {"after a header-0x1007 linkage (8 words)",
         Square().Linkage(kOther8).Linkage(dgntest::FillColorLinkage(8)), S_OK, 8},
        {"after one-word linkages",
         Square().Linkage({0x1000, 0x1000}).Linkage(dgntest::FillColorLinkage(9)), S_OK, 9},
        {"wrong sub-words", Square().Linkage({0x1007, 0x0041, 0x0803, 0x0001, 5, 0, 0, 0}), E_FAIL,
         0xDEAD},
        {"negative attribute index",
         Square().Linkage(dgntest::FillColorLinkage(5)).AttributeIndex(-1), E_FAIL, 0xDEAD},
        {"attribute index past the element",
         Square().Linkage(dgntest::FillColorLinkage(5)).AttributeIndex(3000), E_FAIL, 0xDEAD},
        {"linkage length past the end", Square().Linkage({0x10FF, 0x0041, 0x0802, 0x0001, 5, 0}),
         E_FAIL, 0xDEAD},
        // A short linkage of the right kind at the end: its colour word lies outside.
        {"data past the element's end", Square().Linkage({0x1003, 0x0041, 0x0802, 0x0001}), E_FAIL,
         0xDEAD},
    };
    for (const auto& c : cases) {
        const FillResult r = Scan(Held(c.element));
        EXPECT_EQ(r.color, c.color) << c.name;
        // Compared on failure too: the caller's index must still be 0xDEAD then.
        EXPECT_EQ(r.colorIndex, c.colorIndex) << c.name;
    }
}

TEST(Linkages, LinkagePastWordsToFollowOrHeldWordsIsNotRead) {
    const Element e = Square().Linkage(dgntest::FillColorLinkage(5));
    const std::size_t total = e.WordCount();
    Element cut = e;
    // Words to follow of total - 3 declares total - 3 + 2 = total - 1 words, one short of the
    // linkage's end.
    cut.WordsToFollow(static_cast<std::uint16_t>(total - 3)); // last linkage word outside
    EXPECT_EQ(Scan(Held(cut)).color, E_FAIL);
    EXPECT_EQ(Scan(Held(cut)).fill, E_FAIL);
    // Words to follow promising more than the buffer holds: the walk stops at the held
    // words (an element longer than the buffer keeps only its first 4,096 words).
    Element longer = e;
    // Declares 6002 words, far beyond the bytes present, so only the held count can stop the walk
    // in the two checks below.
    longer.WordsToFollow(6000);
    EXPECT_EQ(Scan(Held(longer, total - 1)).color, E_FAIL);
    // With every linkage word held the scan succeeds, although the declared end still lies beyond
    // the buffer.
    EXPECT_EQ(Scan(Held(longer, total)).color, S_OK);
}

// One call reports either a solid fill or a hatch, and the first linkage it recognises decides; a
// pattern with an unknown sub-ID does not end the search.
TEST(Linkages, FillLinkageKinds) {
    const double kPi = 3.141592653589793;
    struct Case {
        const char* name;
        Element element;
        HRESULT result;
        std::uint32_t kind;
        // Compared only in hatch rows; in the solid and failing rows these zeros are placeholders.
        double spacing1, angle1, spacing2, angle2;
        std::uint32_t colorIndex;
    } const cases[] = {
        {"solid", Square().Linkage(dgntest::FillColorLinkage(12)), S_OK, DGN_FILL_SOLID, 0, 0, 0, 0,
         12},
        {"hatch 0x1B83", Square().Linkage(dgntest::HatchLinkage(0x1B83, 50, kPi / 4)), S_OK,
         DGN_FILL_HATCH, 50, kPi / 4, 0, 0, 0},
        {"hatch 0x1B81", Square().Linkage(dgntest::HatchLinkage(0x1B81, 5, 1)), S_OK,
         DGN_FILL_HATCH, 5, 1, 0, 0, 0},
        {"hatch 0x1F83", Square().Linkage(dgntest::HatchLinkage(0x1F83, 6, 2)), S_OK,
         DGN_FILL_HATCH, 6, 2, 0, 0, 0},
        {"hatch 0x0F83", Square().Linkage(dgntest::HatchLinkage(0x0F83, 7, 3)), S_OK,
         DGN_FILL_HATCH, 7, 3, 0, 0, 0},
        {"crosshatch 0x1B8F", Square().Linkage(dgntest::HatchLinkage(0x1B8F, 10, 0.5, 20, 1.5)),
         S_OK, DGN_FILL_HATCH, 10, 0.5, 20, 1.5, 0},
        // Word 8 holds spacing2 and word 12 angle1.
        {"crosshatch 0x1B8D", Square().Linkage(dgntest::HatchLinkage(0x1B8D, 10, 0.5, 20, 1.5)),
         S_OK, DGN_FILL_HATCH, 10, 0.5, 20, 1.5, 0},
        {"unknown sub-ID", Square().Linkage(dgntest::HatchLinkage(0x1234, 10, 0.5, 20, 1.5)),
         E_FAIL, 0, 0, 0, 0, 0, 0},
        {"word 3 not 0x4000",
         Square()
             .Linkage(dgntest::HatchLinkage(0x1B83, 10, 0.5))
             .SetWord(Square().WordCount() + 3, 0x4001),
         E_FAIL, 0, 0, 0, 0, 0, 0},
        {"hatch first wins",
         Square()
             .Linkage(dgntest::HatchLinkage(0x1B83, 9, 1))
             .Linkage(dgntest::FillColorLinkage(3)),
         S_OK, DGN_FILL_HATCH, 9, 1, 0, 0, 0},
        {"solid first wins",
         Square()
             .Linkage(dgntest::FillColorLinkage(3))
             .Linkage(dgntest::HatchLinkage(0x1B83, 9, 1)),
         S_OK, DGN_FILL_SOLID, 0, 0, 0, 0, 3},
        {"unknown pattern passed over",
         Square()
             .Linkage(dgntest::HatchLinkage(0x1234, 1, 1))
             .Linkage(dgntest::FillColorLinkage(4)),
         S_OK, DGN_FILL_SOLID, 0, 0, 0, 0, 4},
    };
    for (const auto& c : cases) {
        const FillResult r = Scan(Held(c.element));
        EXPECT_EQ(r.fill, c.result) << c.name;
        EXPECT_EQ(r.kind, c.kind) << c.name;
        if (c.kind == DGN_FILL_SOLID) {
            EXPECT_EQ(r.info.colorIndex, c.colorIndex) << c.name;
        }
        // Solid fills and failures, whose kind is 0, have no pattern values to compare.
        if (c.kind != DGN_FILL_HATCH) continue;
        EXPECT_DOUBLE_EQ(r.info.spacing1, c.spacing1) << c.name;
        EXPECT_DOUBLE_EQ(r.info.angle1, c.angle1) << c.name;
        // Scan zeroes the info first, so a single hatch passes with 0 here whether the scanner
        // writes the second direction or leaves it alone.
        EXPECT_DOUBLE_EQ(r.info.spacing2, c.spacing2) << c.name;
        EXPECT_DOUBLE_EQ(r.info.angle2, c.angle2) << c.name;
    }
}

TEST(Linkages, PatternParametersPastTheEndAreNotFound) {
    // The linkage header claims only the first 8 words, so the walk yields it, but its
    // angle lies outside the element.
    Words hatch = dgntest::HatchLinkage(0x1B83, 10, 1);
    // Cuts the linkage to words 0 to 7, making word 7 the last word of the element.
    hatch.resize(8);
    // The header has to agree with the cut, 7 words after it; a longer claim would stop the walk
    // at the linkage length and the pattern reader would not be reached.
    hatch[0] = 0x1007;
    const FillResult r = Scan(Held(Square().Linkage(hatch)));
    EXPECT_EQ(r.fill, E_FAIL);
    // The kind stays 0, so a pattern that is recognised but incomplete leaves no half result.
    EXPECT_EQ(r.kind, 0u);
}

// The scanner returns the ID itself with no status, so 0 stands for not found. The ID's low word
// comes first: 0x0001, 0x0002 reads as 0x00020001.
TEST(Linkages, AssociationId) {
    struct Case {
        const char* name;
        Element element;
        std::uint32_t id;
    } const cases[] = {
        {"little-endian", Square().Linkage({0x1003, 0x7D2F, 0x0001, 0x0002}), 0x00020001},
        {"behind a fill colour",
         Square().Linkage(dgntest::FillColorLinkage(2)).Linkage(dgntest::AssocIdLinkage(77)), 77},
        {"bit 11 is not needed", Square().Linkage(dgntest::AssocIdLinkage(78)).LinkageBit(false),
         78},
        {"none", Square().Linkage(dgntest::FillColorLinkage(2)), 0},
        {"cut short at the end", Square().Linkage({0x1003, 0x7D2F}), 0},
        {"no linkage area", Square().Linkage(dgntest::AssocIdLinkage(79)).AttributeIndex(-4), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scan(Held(c.element)).assoc, c.id) << c.name;
}

TEST(Linkages, FillColourAboveTheTableIsSentAsAnIndex) {
    dgntest::RecordingCallback cb;
    CDgnParser p;
    p.SetCallback(&cb);
    p.ResetForFile();
    CDgnScaleContext sc(nullptr);
    // The block number appears as the first argument of each recorded call.
    sc.block = 101;
    std::uint32_t index = 0;
    // The temporary Held lasts until this statement ends, which is enough because the index is
    // copied out.
    ASSERT_EQ(
        p.GetFillColorLinkage(Held(Square().Linkage(dgntest::FillColorLinkage(300))).view, &index),
        S_OK);
    // 300 is 0x12C and goes out as 0x0100012C: the index in the low bits with 0x01000000 set, in
    // place of a resolved colour.
    p.SetFillColor(sc, index, 1);
    // The largest 16-bit index takes the same form and does not spill into the marker bit.
    p.SetFillColor(sc, 0xFFFF, 1);
    EXPECT_EQ(
        cb.CallsStartingWith("SetFillColor"),
        (std::vector<std::string>{"SetFillColor 101 0x0100012C", "SetFillColor 101 0x0100FFFF"}));
}

} // namespace
