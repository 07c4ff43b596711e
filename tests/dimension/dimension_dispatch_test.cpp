// The dimension entry: the rotation matrix M, the display flag, the fill colour and the
// kind table.
#include <gtest/gtest.h>

#include "dimension_fixture.h"
#include "dimension_geometry.h"
#include "parser_probe.h"

namespace {

using namespace dgntest;

// In 2-D the four numbers fill the upper left of a row-major matrix, each divided by 2^31 - 1,
// with m[8] = 1. In 3-D they are a quaternion, scalar first, which is scaled to unit length: {1,
// 0, 0, 1} gives the same quarter turn as large values would. Only the 3-D zero falls back to the
// identity.
TEST(DimensionDispatch, RotationMatrix) {
    const std::int32_t one = 2147483647;
    struct Case {
        const char* name;
        bool is3D;
        std::array<std::int32_t, 4> rotation;
        double m[9];
    } const cases[] = {
        {"2-D no turn", false, {one, 0, 0, one}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"2-D all zero is not the identity", false, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"2-D quarter turn: the x axis runs up y",
         false,
         {0, -one, one, 0},
         {0, -1, 0, 1, 0, 0, 0, 0, 1}},
        {"2-D divides by 2^31 - 1",
         false,
         {-one - 1, 0, 0, one / 2},
         {-1.0000000004656613, 0, 0, 0, 0.49999999976716936, 0, 0, 0, 1}},
        {"3-D zero quaternion", true, {0, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"3-D no turn", true, {one, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"3-D half turn about z", true, {0, 0, 0, one}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
        {"3-D quarter turn about z", true, {1, 0, 0, 1}, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        DimensionSpec s;
        s.rotation = c.rotation;
        // The view is built on a pointer into this buffer, so the buffer is kept in a named
        // variable that outlives it.
        const std::vector<std::uint8_t> bytes = Dimension(s).ToBytes();
        const DgnDimensionView d(DgnElementView(bytes.data(), bytes.size() / 2, bytes.size() / 2));
        double m[9];
        dimgeom::DimensionMatrix(d, c.is3D, m);
        // The tolerance is tight enough to tell the divisors apart: dividing by 2^31 would give -1
        // where -1.0000000004656613 is expected.
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(m[i], c.m[i], 1e-15) << c.name << " m" << i;
    }
}

// An element that every kind with a drawer draws something of: three points, each with a
// text, and a centre-mark size.
DimensionSpec Drawable(std::uint8_t kind) {
    DimensionSpec s;
    s.kind = kind;
    s.points = {PlainPoint(0, 0, 0, 100), PlainPoint(100, 0), PlainPoint(0, 100)};
    // The text offset and the flag go on each point, since kinds differ in which point's text they
    // use.
    for (auto& p : s.points) {
        p.stringOffset = s.AddString("I");
        p.flags = 0x0100;
    }
    s.textWidth = s.textHeight = 10;
    s.centerMarkSize = 10;
    return s;
}

// The two lists together cover 0 to 54 without a gap, with 100 and 255 as samples above. A kind
// without a drawer still answers 0 and still sets the fill colour.
TEST(DimensionDispatch, KindTable) {
    std::vector<int> none = {0, 6, 7, 8, 10, 13, 14, 54, 100, 255};
    for (int kind = 20; kind <= 52; ++kind)
        none.push_back(kind);
    for (int kind : none) {
        DimensionRun r;
        // Colour 5 differs from the default, so the expected 0x00FF00FF shows that the fill colour
        // is taken from the element.
        EXPECT_EQ(
            r.Dispatch(Dimension(Drawable(static_cast<std::uint8_t>(kind))).Level(3).Symbology(5)),
            0)
            << kind;
        EXPECT_EQ(r.Drawn(), Calls{"SetFillColor 101 0x00FF00FF"}) << kind; // fill colour only
    }
    for (int kind : {1, 2, 3, 4, 5, 9, 11, 12, 15, 16, 17, 18, 19, 53}) {
        DimensionRun r;
        EXPECT_EQ(r.Dispatch(Dimension(Drawable(static_cast<std::uint8_t>(kind)))), 0) << kind;
        const Calls drawn = r.Drawn();
        ASSERT_GE(drawn.size(), 2u) << kind;
        EXPECT_EQ(drawn[0], "SetFillColor 101 0x00FFFFFF") << kind;
        // A zero from rfind with start 0 means that the call begins with "Draw"; which primitive
        // it is depends on the kind.
        EXPECT_EQ(drawn[1].rfind("Draw", 0), 0u) << kind;
    }
}

// Kind 0 draws nothing, which leaves the fill colour as the one call to compare. The element has
// colour 5, but the entry for level 3 holds colour 3 in its upper byte, and that one is sent.
TEST(DimensionDispatch, FillColourTakesTheLevelsColour) {
    DimensionRun r;
    DgnParserProbe::LevelSymbology(r.parser).on = 1;
    DgnParserProbe::LevelSymbology(r.parser).colorOverride = 1;
    DgnParserProbe::LevelSymbology(r.parser).words[2] = 3 << 8;
    r.Dispatch(Dimension(Drawable(0)).Level(3).Symbology(5));
    EXPECT_EQ(r.Drawn(), Calls{"SetFillColor 101 0x000000FF"});
}

TEST(DimensionDispatch, HiddenDimensionsSendNothing) {
    DimensionRun r;
    DgnParserProbe::Design(r.parser).showDimensions = 0;
    DimensionSpec waiting = Drawable(1);
    // No element with this ID is loaded, so while dimensions are shown this one has to wait in the
    // queue.
    waiting.points[1] = AssocPoint(77, 7);
    EXPECT_EQ(r.Dispatch(Dimension(Drawable(1))), 0);
    EXPECT_EQ(r.Dispatch(Dimension(waiting)), 0);
    r.parser.FlushDeferredDimensions(r.sc);
    // The calls were not cleared and may include pen state, so the check is for drawing and fill
    // calls and not for an empty list.
    for (const auto& call : r.cb.Calls())
        EXPECT_EQ(call.rfind("Draw", 0), std::string::npos) << call;
    EXPECT_EQ(r.cb.Count("SetFillColor"), 0u);
    EXPECT_EQ(r.parser.DeferredDimension(0), nullptr);

    // Queued while shown, hidden by the flush: dropped without a call.
    DgnParserProbe::Design(r.parser).showDimensions = 1;
    r.Dispatch(Dimension(waiting));
    ASSERT_NE(r.parser.DeferredDimension(0), nullptr);
    DgnParserProbe::Design(r.parser).showDimensions = 0;
    r.cb.ClearCalls();
    // The flush looks at the display flag itself: the element passed that check when it was
    // queued, and the flag has changed since.
    r.parser.FlushDeferredDimensions(r.sc);
    EXPECT_TRUE(r.cb.Calls().empty());
    EXPECT_EQ(r.parser.DeferredDimension(0), nullptr);
}

} // namespace
