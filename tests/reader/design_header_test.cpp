// The design header: units, the active view and its flags, level display, the view list
// and the master rotation.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "dgn_builder.h"
#include "dgn_parser.h"
#include "parser_probe.h"
#include "recording_callback.h"

namespace {

using dgntest::Design;
using dgntest::Element;
using Matrix = std::array<double, 9>;

// The two values differ only in bit 0x0080, the one that marks a view as on. Both carry 0x1000,
// 0x2000 and 0x0010 (constructions, dimensions, patterns) and leave 0x0400 (level symbology)
// clear.
constexpr std::uint16_t kOff = 0xB27C;
constexpr std::uint16_t kOn = 0xB2FC;

// A whole master pass over a design, on a parser object the test can look into.
struct Read {
    // Declared before the parser and so destroyed after it: the parser is given this object's
    // address and must not outlive it.
    dgntest::RecordingCallback cb;
    std::unique_ptr<CDgnParser> p = std::make_unique<CDgnParser>();
    HRESULT result = E_FAIL;
    explicit Read(const Design& d, const DgnView* view = nullptr) {
        p->SetCallback(&cb);
        const DgnHandle file = cb.AddFile(d.ToBytes());
        p->CheckDesignFile(file);
        // The check and the parse share one file handle, so the position goes back to the start
        // for the parse to meet the first element, the header.
        cb.FileOf(file).pos = 0;
        result = p->ParseDesignFile(file, view);
    }
    std::vector<std::string> ViewNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < p->GetViewCount(); ++i)
            names.push_back(p->View(i).name);
        return names;
    }
    // Returns the nine values as an array, so that EXPECT_EQ compares them exactly, with no
    // tolerance.
    Matrix ViewMatrix(int i) const {
        Matrix m;
        std::copy(p->View(i).matrix, p->View(i).matrix + 9, m.begin());
        return m;
    }
};

// Mind the two numberings: activeByte is the stored value, where 1 means the first view and 0
// means no number, while viewsOn holds zero-based indices. Every view is first set to off, so only
// the listed ones can become active.
dgntest::HeaderOptions Header(bool is3D, std::uint8_t activeByte,
                              std::initializer_list<int> viewsOn) {
    dgntest::HeaderOptions o;
    o.is3D = is3D;
    o.activeView = activeByte;
    for (auto& v : o.views)
        v.flags = kOff;
    for (int v : viewsOn)
        o.views[v].flags = kOn;
    return o;
}

const Matrix kTurn = {0, -1, 0, 1, 0, 0, 0, 0, 1};   // a quarter turn about z
const Matrix kTurn3D = {0, 0, 1, 0, 1, 0, -1, 0, 0}; // a quarter turn about y
const Matrix kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The stored number wins if it lies in 1 to 8 and that view is on; otherwise the first view that
// is on is taken. Byte 2 with views 0 and 1 on gives index 1, whereas byte 3 with only index 4 on
// gives 4.
TEST(DesignHeader, ActiveViewChoice) {
    struct Case {
        const char* name;
        bool is3D;
        std::uint8_t activeByte;
        // Aggregate initialisation keeps the arrays behind these lists alive as long as the table
        // itself, so the loop below may read them.
        std::initializer_list<int> on;
        int active; // -1: none on
    } const cases[] = {
        {"first on, no number", false, 0, {0}, 0},
        {"second on, no number", true, 0, {1}, 1},
        {"numbered view on", false, 2, {0, 1}, 1},
        {"numbered view off, fifth on", false, 3, {4}, 4},
        {"number 9 is no number", false, 9, {6}, 6},
        {"number 8, the last", false, 8, {0, 7}, 7},
        {"none on", false, 1, {}, -1},
    };
    for (const auto& c : cases) {
        Read r(Design().Add(dgntest::DesignHeader(Header(c.is3D, c.activeByte, c.on))));
        // The read succeeds even with no view on, and the list still starts with "Default".
        EXPECT_EQ(r.result, S_OK) << c.name;
        EXPECT_EQ(r.p->ActiveView(), c.active) << c.name;
        EXPECT_EQ(r.ViewNames().at(0), "Default") << c.name;
    }
}

TEST(DesignHeader, ViewLists) {
    // 3-D: the active view's rotation, then the eight standard views.
    auto o3 = Header(true, 0, {1});
    o3.views[1].rotation = kTurn3D;
    Read three(
        Design().Add(dgntest::DesignHeader(o3)).Add(dgntest::NamedView("", kIdentity, true)));
    // The added view has an empty name, so it is named after its one-based place in the list: nine
    // views precede it, hence "View 10".
    EXPECT_EQ(three.ViewNames(),
              (std::vector<std::string>{"Default", "Top", "Bottom", "Left", "Right", "Front",
                                        "Back", "Iso", "Right Iso", "View 10"}));
    EXPECT_EQ(three.ViewMatrix(0), kTurn3D);
    EXPECT_EQ(three.ViewMatrix(2), (Matrix{1, 0, 0, 0, -1, 0, 0, 0, 1}));
    EXPECT_EQ(three.ViewMatrix(3), (Matrix{0, -1, 0, 0, 0, 1, -1, 0, 0}));
    // The comparison is exact, so these literals must give the same doubles as the parser's
    // matrix; rounding one differently breaks the test.
    EXPECT_EQ(three.ViewMatrix(8),
              (Matrix{0.7071067812, 0.7071067812, 0, -0.4082482904, 0.4082482904, 0.81649658089911,
                      0.5773502692, -0.5773502692, 0.5773502692}));

    // 2-D: one view, m0, m1, m3, m4 from the record.
    auto o2 = Header(false, 0, {0});
    o2.views[0].rotation = kTurn;
    Read two(Design().Add(dgntest::DesignHeader(o2)));
    EXPECT_EQ(two.ViewNames(), std::vector<std::string>{"Default"});
    EXPECT_EQ(two.ViewMatrix(0), kTurn);

    // No view on: one identity "Default"; flags and level display stay as reset, and a
    // view-fill element has no active view to read.
    auto none = Header(true, 0, {});
    // Values opposite to the reset state: if the parser took view 0 although it is off, the levels
    // and flags checked below would come out 0.
    none.views[0].levels = {0, 0, 0, 0};
    none.views[0].flags = 0; // off, and every flag clear
    Read off(Design().Add(dgntest::DesignHeader(none)).Add(dgntest::ViewFill(0)));
    EXPECT_EQ(off.ViewNames(), std::vector<std::string>{"Default"});
    EXPECT_EQ(off.ViewMatrix(0), kIdentity);
    EXPECT_EQ(DgnParserProbe::Design(*off.p).showConstructions +
                  DgnParserProbe::Design(*off.p).showDimensions +
                  DgnParserProbe::Design(*off.p).showPatterns,
              3);
    for (int level = 0; level < 64; ++level)
        EXPECT_EQ(off.p->LevelDisplay(level), 1) << level;
    EXPECT_EQ(DgnParserProbe::Design(*off.p).viewFill, 1);
}

// The fallback depends on the signed sums m0 + m1 and m3 + m4, and needs both to be zero. 1 + -1
// and 0 + 0 give the identity although m0 and m1 are set; with m4 = 2 the second sum is 2 and the
// stored matrix stays.
TEST(DesignHeader, TwoDimensionalRotationFallsBackToIdentity) {
    struct Case {
        const char* name;
        Matrix stored;
        Matrix expected;
    } const cases[] = {
        {"all zero", {0, 0, 0, 0, 0, 0, 0, 0, 0}, kIdentity},
        {"row sums zero", {1, -1, 0, 0, 0, 0, 0, 0, 1}, kIdentity},
        {"one row sum non-zero", {1, -1, 0, 0, 2, 0, 0, 0, 1}, {1, -1, 0, 0, 2, 0, 0, 0, 1}},
        {"a turn", kTurn, kTurn},
    };
    for (const auto& c : cases) {
        auto o = Header(false, 0, {0});
        o.views[0].rotation = c.stored;
        Read r(Design().Add(dgntest::DesignHeader(o)));
        EXPECT_EQ(r.ViewMatrix(0), c.expected) << c.name;
    }
}

// Each flag is tested alone and then all together, always with 0x0080 so that view 3 becomes
// active: 0x0400 is level symbology, 0x1000 constructions, 0x2000 dimensions and 0x0010 patterns.
TEST(DesignHeader, ActiveViewFlagsAndLevelDisplay) {
    struct Case {
        std::uint16_t flags;
        int symbology, constructions, dimensions, patterns;
    } const cases[] = {
        {0x0080, 0, 0, 0, 0}, {0x0480, 1, 0, 0, 0}, {0x1080, 0, 1, 0, 0},
        {0x2080, 0, 0, 1, 0}, {0x0090, 0, 0, 0, 1}, {0x3490, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        auto o = Header(false, 0, {});
        o.views[3].flags = c.flags;
        // Four 16-bit words, lowest bit first, so level = 16 * word + bit + 1. Bit 0 of word 0 is
        // level 1, bit 15 of word 1 is level 32, and bits 4 to 7 of word 3 are levels 53 to 56.
        o.views[3].levels = {0x0001, 0x8000, 0x0000, 0x00F0};
        Read r(Design().Add(dgntest::DesignHeader(o)));
        EXPECT_EQ(r.p->ActiveView(), 3) << c.flags;
        EXPECT_EQ(DgnParserProbe::LevelSymbology(*r.p).on, c.symbology) << c.flags;
        EXPECT_EQ(DgnParserProbe::Design(*r.p).showConstructions, c.constructions) << c.flags;
        EXPECT_EQ(DgnParserProbe::Design(*r.p).showDimensions, c.dimensions) << c.flags;
        EXPECT_EQ(DgnParserProbe::Design(*r.p).showPatterns, c.patterns) << c.flags;
        std::vector<int> shown;
        // LevelDisplay takes a zero-based index, hence the + 1 to get level numbers.
        for (int level = 0; level < 64; ++level)
            if (r.p->LevelDisplay(level)) shown.push_back(level + 1);
        EXPECT_EQ(shown, (std::vector<int>{1, 32, 53, 54, 55, 56})) << c.flags;
    }
}

TEST(DesignHeader, UnitsAndTheFirstHeaderOnly) {
    auto o = Header(false, 0, {0});
    o.subPerMaster = 12;
    // The largest 32-bit value shows that the field is read as unsigned, since a signed read would
    // give -1. The product with 12 no longer fits 32 bits, so it must be formed in double.
    o.uorPerSub = 0xFFFFFFFFu;
    auto later = Header(false, 0, {0});
    later.subPerMaster = 3;
    Read r(Design().Add(dgntest::DesignHeader(o)).Add(dgntest::DesignHeader(later)));
    EXPECT_EQ(DgnParserProbe::Design(*r.p).subPerMaster, 12.0);
    EXPECT_EQ(DgnParserProbe::Design(*r.p).uorPerSub, 4294967295.0);
    EXPECT_EQ(DgnParserProbe::Design(*r.p).uorPerMaster, 12.0 * 4294967295.0);
    EXPECT_EQ(r.p->GetViewCount(), 1); // the second header added no view

    // A type-9 element too short for the unit fields is no header: the next one counts.
    Element cut = dgntest::DesignHeader(later);
    // The count leaves out the element's first two words, so 100 to follow makes 102 words or 204
    // bytes. The resize below must match it, or the next header would not start where the parser
    // looks for it.
    cut.WordsToFollow(100);
    std::vector<std::uint8_t> bytes = cut.ToBytes();
    bytes.resize(2 * 102);
    Design d;
    d.AddRaw(bytes).Add(dgntest::DesignHeader(o));
    Read shortFirst(d);
    EXPECT_EQ(DgnParserProbe::Design(*shortFirst.p).subPerMaster, 12.0);
}

TEST(DesignHeader, GivenViewKeepsItsRotation) {
    // With a view passed to the read, the header gives only the units: no views, no
    // active view, no flags; named views are still added.
    auto o = Header(false, 0, {0});
    // 0x0080 is set as well, so this view would become active, and symbology would turn on, if the
    // header's views were used.
    o.views[0].flags = 0x0480; // level symbology on in the design
    DgnView view{};
    std::copy(kTurn.begin(), kTurn.end(), view.matrix);
    Read r(Design().Add(dgntest::DesignHeader(o)).Add(dgntest::NamedView("PLAN", kIdentity, false)),
           &view);
    EXPECT_EQ(DgnParserProbe::Design(*r.p).uorPerMaster, 10000.0);
    EXPECT_EQ(r.ViewNames(), std::vector<std::string>{"PLAN"});
    EXPECT_EQ(r.p->ActiveView(), -1);
    EXPECT_EQ(DgnParserProbe::LevelSymbology(*r.p).on, 0);
}

TEST(DesignHeader, SetsTheMasterRotationOnly) {
    auto o = Header(false, 0, {0});
    o.views[0].rotation = kTurn;
    const std::vector<std::uint8_t> bytes = Design().Add(dgntest::DesignHeader(o)).ToBytes();
    DgnElementBuffer buffer;
    // The stream's last two bytes stay out of the buffer, and words counts the 16-bit words that
    // were copied.
    std::copy(bytes.begin(), bytes.end() - 2, buffer.bytes);
    const int words = static_cast<int>((bytes.size() - 2) / 2);

    dgntest::RecordingCallback cb;
    auto p = std::make_unique<CDgnParser>();
    p->SetCallback(&cb);
    // ReadDesignHeader is called directly here, without ParseDesignFile, so the test resets the
    // parser state itself.
    p->ResetForFile();
    CDgnScaleContext master(nullptr);
    {
        // A reference model's header is ignored altogether.
        CDgnPass pass(*p, DgnPassKind::Reference, master, DgnParserProbe::AreaAt(*p, 1));
        pass.Start();
        EXPECT_EQ(p->ReadDesignHeader(pass.sc, buffer.View(words)), 0);
        // Must stay 0: only the first header counts, so a reference pass that set it would make
        // the master call below ignore its header and leave the rotation at identity.
        EXPECT_EQ(DgnParserProbe::Design(*p).headerRead, 0);
        EXPECT_EQ(pass.sc.isIdentity, 1);
    }
    // The return value is 0 here too, as for the ignored header, so only the context shows that
    // the rotation was set.
    EXPECT_EQ(p->ReadDesignHeader(master, buffer.View(words)), 0);
    EXPECT_EQ(master.isIdentity, 0);
    Matrix m;
    master.GetMatrix(m.data());
    EXPECT_EQ(m, kTurn);
}

} // namespace
