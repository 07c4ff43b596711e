// The deferred queue: dimensions whose associative points name elements read later are
// drawn at the end of the pass, whole and once, in the order they were queued, each with
// its own pen state; the queue holds 256 and drops what comes after.
#include <gtest/gtest.h>

#include <string>

#include "dimension_fixture.h"
#include "pass_run.h"

namespace {

using namespace dgntest;

// A dimension from (0, 0) to vertex 1 of the element with association ID `id`, with a
// stored text naming it.
DimensionSpec Waiting(std::uint32_t id, const std::string& name = "I") {
    DimensionSpec s;
    s.points = {PlainPoint(0, 0, 0, 100), AssocPoint(id, 1, 1)};
    s.textWidth = s.textHeight = 10;
    s.points[1].stringOffset = s.AddString(name);
    s.points[1].flags |= 0x0100;
    return s;
}

Element Target(std::uint32_t id) {
    return Line2D({0, -50}, {1000, 0}).Level(2).Linkage(AssocIdLinkage(id));
}

Calls TextsOf(const Calls& calls) {
    Calls out;
    for (const auto& call : calls)
        if (call.rfind("BeginText", 0) == 0) out.push_back(call);
    return out;
}

TEST(DeferredQueue, DrawnAtTheEndOfThePassOnceTheTargetIsRead) {
    PassRun r(
        Design2D({Dimension(Waiting(7)).Level(1), Target(7), Line2D({5, 5}, {6, 6}).Level(2)}));
    ASSERT_EQ(r.read, S_OK);
    const Calls drawn = r.Drawn();
    ASSERT_GE(drawn.size(), 4u);
    EXPECT_EQ(drawn[0], "SetFillColor 101 0x00FFFFFF"); // the dimension, when first seen
    EXPECT_EQ(drawn[1], "DrawLine 101 0 -50 1000 0");   // its target
    EXPECT_EQ(drawn[2], "DrawLine 101 5 5 6 6");
    EXPECT_EQ(drawn[3], "SetFillColor 101 0x00FFFFFF"); // and the dimension at the flush
    EXPECT_EQ(TextsOf(drawn), Calls{"BeginText 101 \"I\" 0 10 0"});
    EXPECT_EQ(r.cb.Calls().back(), "EndBlock 101"); // drawn before the master block ends
    EXPECT_TRUE(r.cb.BracketErrors().empty());
}

TEST(DeferredQueue, AChainWaitsWholeAndIsDrawnOnce) {
    // Its first segment resolves at once, its second only after the target: nothing is
    // drawn before the flush, and each segment once.
    DimensionSpec s = Waiting(7, "A");
    s.points[1] = PlainPoint(500, 0);
    s.points[1].stringOffset = 0;
    s.points[1].flags = 0x0100;
    s.points.push_back(AssocPoint(7, 1, 1));
    s.points[2].stringOffset = s.AddString("B");
    s.points[2].flags |= 0x0100;
    PassRun r(Design2D({Dimension(s), Target(7)}));
    const Calls drawn = r.Drawn();
    EXPECT_EQ(TextsOf(drawn), (Calls{"BeginText 101 \"A\" 0 10 0", "BeginText 101 \"B\" 0 10 0"}));
    EXPECT_EQ(drawn[1], "DrawLine 101 0 -50 1000 0"); // nothing of the dimension before it
}

TEST(DeferredQueue, SlotOrderAndTheLimitOf256) {
    std::vector<Element> elements;
    for (int i = 0; i < 257; ++i)
        elements.push_back(Dimension(Waiting(9, "D" + std::to_string(i))));
    elements.push_back(Target(9));
    PassRun r(Design2D(elements));
    const Calls texts = TextsOf(r.Drawn());
    ASSERT_EQ(texts.size(), 256u); // the 257th was dropped
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(texts[i], "BeginText 101 \"D" + std::to_string(i) + "\" 0 10 0");
}

TEST(DeferredQueue, EachElementBringsItsOwnPenState) {
    PassRun r(
        Design2D({Dimension(Waiting(7)).Level(7).Symbology(3, 2, 1), Target(7).Symbology(1)}));
    const Calls tail = r.From("DrawLine 101 0 -50 1000 0");
    ASSERT_GE(tail.size(), 5u);
    EXPECT_EQ(tail[1], "SetLevel 101 6");
    EXPECT_EQ(tail[2], "SetLineStyle 101 2");
    EXPECT_EQ(tail[3], "SetLineColor 101 0x000000FF");
    EXPECT_EQ(tail[4], "SetLineWidth 101 33");
}

TEST(DeferredQueue, StillUnresolvedAtTheFlushIsDropped) {
    DimensionRun r;
    EXPECT_EQ(r.Dispatch(Dimension(Waiting(5))), 0);
    ASSERT_NE(r.parser.DeferredDimension(0), nullptr);
    r.cb.ClearCalls();
    r.parser.FlushDeferredDimensions(r.sc);
    EXPECT_TRUE(r.Picture().empty());
    for (int i = 0; i < DGN_MAX_DEFERRED_DIMENSIONS; ++i)
        EXPECT_EQ(r.parser.DeferredDimension(i), nullptr); // not queued again, nothing left
}

TEST(DeferredQueue, DeferAnswersZeroWhenFull) {
    DimensionRun r;
    const DgnElementView e = r.Load(Dimension(Waiting(5)));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(r.parser.DeferDimension(e), 1) << i;
    EXPECT_EQ(r.parser.DeferDimension(e), 0);
}

TEST(DeferredQueue, FlushedAfterAStopRequest) {
    std::vector<Element> elements{Dimension(Waiting(7)), Target(7)};
    for (int i = 0; i < 400; ++i)
        elements.push_back(Line2D({0, 0}, {1, 1}).Level(3));
    RecordingCallback cb;
    cb.progressStopAtCall = 1;
    std::uint32_t parser = 0;
    ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    const DgnHandle file = cb.AddFile(Design2D(elements).ToBytes());
    DgnOpenDesign(parser, file);
    cb.FileOf(file).pos = 0;
    EXPECT_EQ(DgnReadDesign(parser, file, nullptr), S_OK);
    EXPECT_EQ(cb.Count("BeginText"), 1u);
    EXPECT_EQ(cb.Calls().back(), "EndBlock 101");
    DgnDestroyParser(parser);
}

} // namespace
