// Drawing and pen state: the host call each slot makes in each load mode, what bad handles
// and bad arrays get, and the text box.
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "callback_fixture.h"

namespace {

// Multiples of it come out as whole degrees in the expected calls: kPi / 2 is logged as 90, 2 *
// kPi as 360 and -kPi / 4 as -45.
constexpr double kPi = 3.14159265; // the value the host's degrees are taken against

using Slot = std::function<HRESULT(CParserCallback&, DgnHandle)>;

// One row of a slot table. RunCases passes `call` the callback and an open block, then compares
// the journal with `host` as a whole and in order, so an empty list asserts that the slot makes no
// host call. A row names `result` only when the slot should fail.
struct SlotCase {
    const char* title;
    Slot call;
    Lines host; // the calls on the block; empty: none
    HRESULT result = S_OK;
};

// Four points as x, y pairs.
const std::int32_t kSquare[] = {0, 0, 10, 0, 10, 10, 0, 10};
// Points per ring, not indices: 3 + 1 uses up the four points of kSquare.
const std::int32_t kRings[] = {3, 1};
// Two points as x, y, z triples.
const double kPath[] = {0, 0, 0, 1.5, 2.5, -3};
// A closed outer ring of four points and an open hole of three.
const double kRingsPath[] = {0, 0, 1, 9, 0, 1, 9, 9, 1, 0, 0, 1, 2, 1, 1, 3, 1, 1, 3, 2, 2};
// Covers only the closed outer ring, the first 4 * 3 = 12 doubles of kRingsPath.
const std::int32_t kOneRing[] = {4};
// The middle ring is empty, so this is passed with a ring count of 3 although two rings are drawn.
// The empty one uses up no points, so the hole still starts at double 12.
const std::int32_t kTwoRings[] = {4, 0, 3};
// The empty ring comes first, so a slot that looked only at the ring count would take this for two
// rings. Only one ring has points, and it is drawn filled like kOneRing.
const std::int32_t kRingAfterNone[] = {0, 4};

// Draws all the rows into one master block, so pen state set by a row is still in force for the
// rows after it. The block takes its kind from the callback's mode when BeginBlock runs, so the
// caller sets the mode first.
void RunCases(CParserCallback* cb, const std::vector<SlotCase>& cases) {
    DgnHandle block = 0;
    ASSERT_EQ(cb->BeginBlock(&block, 1, "Master", nullptr), S_OK);
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Drops the calls of BeginBlock and of the row before, as the journal is compared whole.
        vnhost::ClearJournal();
        // EXPECT rather than ASSERT, so one wrong row does not keep the later rows from running.
        EXPECT_EQ(c.call(*cb, block), c.result);
        EXPECT_EQ(HostCalls(), c.host);
    }
}

using DrawingTest = CallbackTest;

// Each drawing slot maps to one Append call, with radians turned into degrees and point counts
// added up for the host. Three rows succeed without a call or with a changed value: DrawPoint and
// level -1 log nothing, and a negative line style becomes 0.
TEST_F(DrawingTest, SlotsIn2DMode) {
    using CB = CParserCallback;
    // A fill flag that is not zero reaches the host as -1 (VARIANT_TRUE), hence 2 in and -1 out.
    // Colours are split from the low byte up with the top byte dropped: 0x01FF8040 gives 0x40,
    // 0x80, 0xFF, logged as 64, 128, 255. DGN_HOLE_COLOR selects the call without arguments
    // instead.
    const std::vector<SlotCase> cases = {
        {"line",
         [](CB& c, DgnHandle b) { return c.DrawLine(b, 1, -2, 3, 4); },
         {"IVnVectorBlock::AppendLine(1, -2, 3, 4) = S_OK"}},
        {"filled ellipse",
         [](CB& c, DgnHandle b) { return c.DrawEllipse(b, 5, 6, 7, 8, kPi / 2, 2); },
         {"IVnVectorBlock::AppendEllipse(5, 6, 7, 8, 90, -1) = S_OK"}},
        {"open ellipse",
         [](CB& c, DgnHandle b) { return c.DrawEllipse(b, 5, 6, 7, 8, 0, 0); },
         {"IVnVectorBlock::AppendEllipse(5, 6, 7, 8, 0, 0) = S_OK"}},
        {"two rings",
         [](CB& c, DgnHandle b) { return c.DrawPolyPolygon(b, kSquare, kRings, 2); },
         {"IVnVectorBlock::AppendPolyPolygon(2, [3, 1], 4, [0, 0, 10, 0, 10, 10, 0, 10], -1) = "
          "S_OK"}},
        {"no rings",
         [](CB& c, DgnHandle b) { return c.DrawPolyPolygon(b, nullptr, nullptr, 0); },
         {"IVnVectorBlock::AppendPolyPolygon(0, null, 0, null, -1) = S_OK"}},
        {"polyline",
         [](CB& c, DgnHandle b) { return c.DrawPolyline(b, 2, kSquare); },
         {"IVnVectorBlock::AppendPolygon(2, [0, 0, 10, 0], 0) = S_OK"}},
        {"polygon",
         [](CB& c, DgnHandle b) { return c.DrawPolygon(b, 4, kSquare); },
         {"IVnVectorBlock::AppendPolygon(4, [0, 0, 10, 0, 10, 10, 0, 10], -1) = S_OK"}},
        {"arc",
         [](CB& c, DgnHandle b) { return c.DrawArc(b, 1, 2, 30, 20, kPi, 2 * kPi, -kPi / 4); },
         {"IVnVectorBlock::AppendArc3(1, 2, 30, 20, 180, 360, -45) = S_OK"}},
        {"style",
         [](CB& c, DgnHandle b) { return c.SetLineStyle(b, 3); },
         {"IVnVectorBlock::AppendLineStyle(3) = S_OK"}},
        {"negative style",
         [](CB& c, DgnHandle b) { return c.SetLineStyle(b, -2); },
         {"IVnVectorBlock::AppendLineStyle(0) = S_OK"}},
        {"weight",
         [](CB& c, DgnHandle b) { return c.SetLineWeight(b, 31); },
         {"IVnVectorBlock::AppendPen(31) = S_OK"}},
        {"level",
         [](CB& c, DgnHandle b) { return c.SetLevel(b, 62); },
         {"IVnVectorBlock::AppendLayer(62) = S_OK"}},
        {"level 0 of the file", [](CB& c, DgnHandle b) { return c.SetLevel(b, -1); }, {}},
        {"line colour",
         [](CB& c, DgnHandle b) { return c.SetLineColor(b, 0x01FF8040); },
         {"IVnVectorBlock::AppendDrawColor1(64, 128, 255) = S_OK"}},
        {"default line colour",
         [](CB& c, DgnHandle b) { return c.SetLineColor(b, DGN_HOLE_COLOR); },
         {"IVnVectorBlock::AppendDrawColor3() = S_OK"}},
        {"fill colour",
         [](CB& c, DgnHandle b) { return c.SetFillColor(b, 0x00030201); },
         {"IVnVectorBlock::AppendFillColor1(1, 2, 3) = S_OK"}},
        {"default fill colour",
         [](CB& c, DgnHandle b) { return c.SetFillColor(b, DGN_HOLE_COLOR); },
         {"IVnVectorBlock::AppendFillColor3() = S_OK"}},
        {"width",
         [](CB& c, DgnHandle b) { return c.SetLineWidth(b, 12); },
         {"IVnVectorBlock::AppendLineWeight(12) = S_OK"}},
        {"single point", [](CB& c, DgnHandle b) { return c.DrawPoint(b, 1, 1); }, {}},
    };
    RunCases(cb.get(), cases);
}

// The first argument of AppendPolygon separates the two kinds: 9 for a polyline or a ring's
// outline, 10 for a polygon or a single filled ring. Weight, width, fill colour and the default
// line colour succeed without a host call in this mode. A path with no points fails here, whereas
// the 2-D DrawPolyline hands a count of 0 on to the host.
TEST_F(DrawingTest, SlotsIn3DMode) {
    using CB = CParserCallback;
    // In "two rings" the counts 4, 0, 3 give two outlines. The outer ring ends on its first point
    // and needs nothing more; the hole ends at 3, 2, 2 but began at 2, 1, 1, so a line joins them.
    // The list is not const because the stipple rows are appended below.
    std::vector<SlotCase> cases = {
        {"line",
         [](CB& c, DgnHandle b) { return c.DrawLine3D(b, 1, 2, 3, -4, 5.5, 6); },
         {"IVnVectorBlock3D::AppendLine(1, 2, 3, -4, 5.5, 6) = S_OK"}},
        {"polyline",
         [](CB& c, DgnHandle b) { return c.DrawPolyline3D(b, 2, kPath); },
         {"IVnVectorBlock3D::AppendPolygon(9, 2, [0, 0, 0, 1.5, 2.5, -3], 0) = S_OK"}},
        {"polygon",
         [](CB& c, DgnHandle b) { return c.DrawPolygon3D(b, 2, kPath); },
         {"IVnVectorBlock3D::AppendPolygon(10, 2, [0, 0, 0, 1.5, 2.5, -3], 0) = S_OK"}},
        {"polyline of no points",
         [](CB& c, DgnHandle b) { return c.DrawPolyline3D(b, 0, kPath); },
         {},
         E_FAIL},
        {"polygon without points",
         [](CB& c, DgnHandle b) { return c.DrawPolygon3D(b, 3, nullptr); },
         {},
         E_FAIL},
        // The 3-D block cuts no holes: one ring is a filled polygon, several rings each a
        // closed outline (a ring that does not end at its start gets its closing line).
        {"one ring",
         [](CB& c, DgnHandle b) { return c.DrawPolyPolygon3D(b, kRingsPath, kOneRing, 1); },
         {"IVnVectorBlock3D::AppendPolygon(10, 4, [0, 0, 1, 9, 0, 1, 9, 9, 1, 0, 0, 1], 0) = "
          "S_OK"}},
        {"two rings",
         [](CB& c, DgnHandle b) { return c.DrawPolyPolygon3D(b, kRingsPath, kTwoRings, 3); },
         {"IVnVectorBlock3D::AppendPolygon(9, 4, [0, 0, 1, 9, 0, 1, 9, 9, 1, 0, 0, 1], 0) = S_OK",
          "IVnVectorBlock3D::AppendPolygon(9, 3, [2, 1, 1, 3, 1, 1, 3, 2, 2], 0) = S_OK",
          "IVnVectorBlock3D::AppendLine(3, 2, 2, 2, 1, 1) = S_OK"}},
        {"one ring among empty ones",
         [](CB& c, DgnHandle b) { return c.DrawPolyPolygon3D(b, kRingsPath, kRingAfterNone, 2); },
         {"IVnVectorBlock3D::AppendPolygon(10, 4, [0, 0, 1, 9, 0, 1, 9, 9, 1, 0, 0, 1], 0) = "
          "S_OK"}},
        {"weight", [](CB& c, DgnHandle b) { return c.SetLineWeight(b, 3); }, {}},
        {"width", [](CB& c, DgnHandle b) { return c.SetLineWidth(b, 3); }, {}},
        {"fill colour", [](CB& c, DgnHandle b) { return c.SetFillColor(b, 0x123456); }, {}},
        {"level",
         [](CB& c, DgnHandle b) { return c.SetLevel(b, 7); },
         {"IVnVectorBlock3D::AppendLayer(7) = S_OK"}},
        {"level 0 of the file", [](CB& c, DgnHandle b) { return c.SetLevel(b, -1); }, {}},
        {"line colour",
         [](CB& c, DgnHandle b) { return c.SetLineColor(b, 0x01FF8040); },
         {"IVnVectorBlock3D::AppendDrawColor(64, 128, 255) = S_OK"}},
        {"default line colour",
         [](CB& c, DgnHandle b) { return c.SetLineColor(b, DGN_HOLE_COLOR); },
         {}},
    };
    // Styles and the 16-bit pattern each one gives, as text because it is pasted into the journal
    // line. 65535 has every bit set, 61680 is 0xF0F0 and 43690 is 0xAAAA. Styles 3, 4 and the
    // negative -5 give the full pattern too, while 9 comes through as its own value.
    const struct {
        int style;
        const char* pattern;
    } stipples[] = {{0, "65535"}, {1, "61680"}, {2, "43690"}, {3, "65535"},
                    {4, "65535"}, {9, "9"},     {-5, "65535"}};
    // Each call is stored now and run later by RunCases, so the lambda keeps its own copy of the
    // style.
    for (const auto& s : stipples)
        cases.push_back(
            {"stipple",
             [style = s.style](CB& c, DgnHandle b) { return c.SetLineStyle(b, style); },
             {std::string("IVnVectorBlock3D::AppendLineStipple(1, ") + s.pattern + ") = S_OK"}});
    // Has to come before RunCases, whose BeginBlock would otherwise make a 2-D block that the 3-D
    // slots refuse.
    Remake(Settings3D());
    RunCases(cb.get(), cases);
}

// Every slot that takes a block handle, called with the handles it must refuse.
TEST_F(DrawingTest, BadHandlesAreRefusedWithoutAHostCall) {
    using CB = CParserCallback;
    // The other arguments are ones the slots accept, so the handle is the only cause of a failure.
    // DrawPoint belongs here although it never reaches the host in the table above: it must still
    // reject a bad handle.
    const std::vector<std::pair<const char*, Slot>> slots2D = {
        {"DrawPoint", [](CB& c, DgnHandle b) { return c.DrawPoint(b, 1, 1); }},
        {"DrawLine", [](CB& c, DgnHandle b) { return c.DrawLine(b, 0, 0, 1, 1); }},
        {"DrawEllipse", [](CB& c, DgnHandle b) { return c.DrawEllipse(b, 0, 0, 1, 1, 0, 1); }},
        {"DrawPolyPolygon",
         [](CB& c, DgnHandle b) { return c.DrawPolyPolygon(b, kSquare, kRings, 2); }},
        {"DrawPolyline", [](CB& c, DgnHandle b) { return c.DrawPolyline(b, 4, kSquare); }},
        {"DrawPolygon", [](CB& c, DgnHandle b) { return c.DrawPolygon(b, 4, kSquare); }},
        {"DrawArc", [](CB& c, DgnHandle b) { return c.DrawArc(b, 0, 0, 1, 1, 0, 1, 0); }},
    };
    const std::vector<std::pair<const char*, Slot>> slots3D = {
        {"DrawLine3D", [](CB& c, DgnHandle b) { return c.DrawLine3D(b, 0, 0, 0, 1, 1, 1); }},
        {"DrawPolyPolygon3D",
         [](CB& c, DgnHandle b) { return c.DrawPolyPolygon3D(b, kRingsPath, kTwoRings, 3); }},
        {"DrawPolyline3D", [](CB& c, DgnHandle b) { return c.DrawPolyline3D(b, 2, kPath); }},
        {"DrawPolygon3D", [](CB& c, DgnHandle b) { return c.DrawPolygon3D(b, 2, kPath); }},
    };
    // Run in both modes. Several of these succeed without a host call on a good block, such as
    // level -1, or weight, width and fill colour in 3-D, so they show that the handle is checked
    // before that early success.
    const std::vector<std::pair<const char*, Slot>> pen = {
        {"SetLineStyle", [](CB& c, DgnHandle b) { return c.SetLineStyle(b, 1); }},
        {"SetLineWeight", [](CB& c, DgnHandle b) { return c.SetLineWeight(b, 1); }},
        {"SetLevel", [](CB& c, DgnHandle b) { return c.SetLevel(b, -1); }},
        {"SetLineColor", [](CB& c, DgnHandle b) { return c.SetLineColor(b, DGN_HOLE_COLOR); }},
        {"SetFillColor", [](CB& c, DgnHandle b) { return c.SetFillColor(b, 0); }},
        {"SetLineWidth", [](CB& c, DgnHandle b) { return c.SetLineWidth(b, 1); }},
    };
    // EndBlock ends a block of either kind.
    const std::vector<std::pair<const char*, Slot>> end = {
        {"EndBlock", [](CB& c, DgnHandle b) { return c.EndBlock(b); }},
    };

    // Blocks of both kinds, an ended one, and a file handle.
    const DgnHandle block2D = Begin("Master");
    // A handle that was valid once: EndBlock closes it, and it must then be refused like one that
    // never existed.
    const DgnHandle ended2D = Begin("Ended");
    cb->EndBlock(ended2D);
    // One callback holding blocks of both modes, which no load does, so that each mode's
    // slots meet the other mode's handles.
    CParserCallbackProbe(*cb).SetMode3D(true);
    // Made after the switch to 3-D, which gives it the other kind. The name must be new, since a
    // repeated name without a source returns the master's handle.
    const DgnHandle block3D = Begin("Solid");
    // An open stream supplies a handle that is live but belongs to no block.
    CComPtr<IStream> stream;
    ASSERT_EQ(vnplat::CreateMemoryStream("abc", 3, &stream), S_OK);
    DgnHandle file = 0;
    ASSERT_EQ(cb->OpenStream(stream, 1, &file), S_OK);

    // Each group runs all its slots against all its refused handles in the given mode. The drawing
    // and pen groups include the live block of the other mode. "end" leaves it out, because
    // EndBlock accepts both kinds and would close a block that is drawn into at the end.
    const struct {
        const char* title;
        int mode3D;
        const std::vector<std::pair<const char*, Slot>>* slots;
        std::vector<DgnHandle> refused;
    } groups[] = {
        {"2-D slots", 0, &slots2D, {0, 0x2FFFFFFF, block3D, ended2D, file, block2D + 100}},
        {"3-D slots", 1, &slots3D, {0, 0x2FFFFFFF, block2D, ended2D, file}},
        {"2-D pen", 0, &pen, {0, 0x2FFFFFFF, block3D, ended2D, file}},
        {"3-D pen", 1, &pen, {0, 0x2FFFFFFF, block2D, ended2D, file}},
        {"end", 0, &end, {0, 0x2FFFFFFF, ended2D, file}},
    };
    // From here to the check after the loops nothing may be logged; the calls that set up the
    // blocks are dropped first.
    vnhost::ClearJournal();
    for (const auto& g : groups) {
        // The mode decides which kind of block a slot accepts, so it is set again for each group.
        CParserCallbackProbe(*cb).SetMode3D(g.mode3D != 0);
        for (const auto& slot : *g.slots)
            for (DgnHandle h : g.refused) {
                SCOPED_TRACE(std::string(g.title) + " " + slot.first + " " + std::to_string(h));
                // Only failure is required, not a particular error code.
                EXPECT_TRUE(FAILED(slot.second(*cb, h)));
            }
    }
    EXPECT_EQ(HostCalls(), Lines{});
    // The blocks themselves still draw.
    CParserCallbackProbe(*cb).SetMode3D(false);
    // Shows that the refusals closed neither block. Each line needs the mode of its own block,
    // hence the switches.
    EXPECT_EQ(cb->DrawLine(block2D, 0, 0, 1, 1), S_OK);
    CParserCallbackProbe(*cb).SetMode3D(true);
    EXPECT_EQ(cb->DrawLine3D(block3D, 0, 0, 0, 1, 1, 1), S_OK);
}

// Counts are checked before the host sees anything: a negative or overflowing count is
// E_INVALIDARG, and a null array that would have to be read is E_POINTER.
TEST_F(DrawingTest, ArraysThatDoNotAddUpAreRefused) {
    const DgnHandle block = Begin();
    // Adds up to 2, a plausible total, so checking the sum alone would let it through; each count
    // has to be tested.
    const std::int32_t negative[] = {3, -1};
    // INT32_MAX + 2 does not fit in 32 bits, so the total must be checked for overflow.
    const std::int32_t huge[] = {INT32_MAX, 2};
    EXPECT_EQ(cb->DrawPolyPolygon(block, kSquare, kRings, -1), E_INVALIDARG);
    EXPECT_EQ(cb->DrawPolyPolygon(block, kSquare, negative, 2), E_INVALIDARG);
    EXPECT_EQ(cb->DrawPolyPolygon(block, kSquare, huge, 2), E_INVALIDARG);
    EXPECT_EQ(cb->DrawPolyPolygon(block, kSquare, nullptr, 2), E_POINTER);
    EXPECT_EQ(cb->DrawPolyPolygon(block, nullptr, kRings, 2), E_POINTER);
    EXPECT_EQ(cb->DrawPolyline(block, -1, kSquare), E_INVALIDARG);
    EXPECT_EQ(cb->DrawPolygon(block, 2, nullptr), E_POINTER);
    EXPECT_EQ(HostCalls(), Lines{});
    // With a count of 0 the null array is never read, so it is no error.
    EXPECT_EQ(cb->DrawPolyline(block, 0, nullptr), S_OK); // nothing to read; the host decides
    EXPECT_EQ(HostCalls(), Lines{"IVnVectorBlock::AppendPolygon(0, null, 0) = S_OK"});
}

// The 3-D counterpart, where rings go to the host one at a time. The empty journal at the end
// therefore also shows that all the counts are checked before the first ring is drawn.
TEST_F(DrawingTest, RingArraysOf3DAreasThatDoNotAddUpAreRefused) {
    Remake(Settings3D());
    const DgnHandle block = Begin("Solid");
    // The first ring is good by itself. Code that drew while it was still checking would log an
    // AppendPolygon for its four points before it met the -1.
    const std::int32_t negative[] = {4, -1};
    const std::int32_t huge[] = {INT32_MAX, 2};
    EXPECT_EQ(cb->DrawPolyPolygon3D(block, kRingsPath, kTwoRings, -1), E_INVALIDARG);
    EXPECT_EQ(cb->DrawPolyPolygon3D(block, kRingsPath, negative, 2), E_INVALIDARG);
    EXPECT_EQ(cb->DrawPolyPolygon3D(block, kRingsPath, huge, 2), E_INVALIDARG);
    EXPECT_EQ(cb->DrawPolyPolygon3D(block, kRingsPath, nullptr, 2), E_POINTER);
    EXPECT_EQ(cb->DrawPolyPolygon3D(block, nullptr, kTwoRings, 3), E_POINTER);
    EXPECT_EQ(HostCalls(), Lines{});
}

// The host's error must come back as it is, not folded into one general code. The 3-D part uses a
// different code from the loop, so a slot that always answered E_OUTOFMEMORY would not pass.
TEST_F(DrawingTest, HostFailuresComeBackUnchanged) {
    const DgnHandle block = Begin();
    // Each row pairs a slot with the host method it ends up calling, which depends on the
    // arguments: line colour 0 goes to AppendDrawColor1, but DGN_HOLE_COLOR as the fill goes to
    // AppendFillColor3. No method appears twice, so a failure set for one row does not touch
    // another.
    const struct {
        const char* method;
        std::function<HRESULT()> call;
    } cases[] = {
        {"AppendLine", [&] { return cb->DrawLine(block, 0, 0, 1, 1); }},
        {"AppendEllipse", [&] { return cb->DrawEllipse(block, 0, 0, 1, 1, 0, 0); }},
        {"AppendPolyPolygon", [&] { return cb->DrawPolyPolygon(block, kSquare, kRings, 2); }},
        {"AppendPolygon", [&] { return cb->DrawPolygon(block, 4, kSquare); }},
        {"AppendArc3", [&] { return cb->DrawArc(block, 0, 0, 1, 1, 0, 1, 0); }},
        {"AppendLineStyle", [&] { return cb->SetLineStyle(block, 0); }},
        {"AppendDrawColor1", [&] { return cb->SetLineColor(block, 0); }},
        {"AppendFillColor3", [&] { return cb->SetFillColor(block, DGN_HOLE_COLOR); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        vnhost::FailCall(c.method, E_OUTOFMEMORY);
        EXPECT_EQ(c.call(), E_OUTOFMEMORY);
    }
    Remake(Settings3D());
    const DgnHandle solid = Begin("Solid");
    vnhost::FailCall("IVnVectorBlock3D::AppendPolygon", STG_E_MEDIUMFULL);
    EXPECT_EQ(cb->DrawPolygon3D(solid, 2, kPath), STG_E_MEDIUMFULL);
}

// Converting a finite double beyond the float range to float is undefined in C++, so such angles
// are held at plus or minus FLT_MAX. Infinity and NaN have float values of their own and pass
// through.
TEST_F(DrawingTest, AnglesBeyondTheFloatRangeAreHeld) {
    const DgnHandle block = Begin();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(cb->DrawArc(block, 0, 0, 1, 1, 1e300, -1e300, nan), S_OK);
    EXPECT_EQ(cb->DrawEllipse(block, 0, 0, 1, 1, std::numeric_limits<double>::infinity(), 0), S_OK);
    const auto prims = vnhost::Primitives(cb->Block2D(block));
    ASSERT_EQ(prims.size(), 2u);
    // The numbers follow the order of the host call: centre and radii fill 0 to 3, so the angles
    // start at 4. For the ellipse, 4 is its rotation.
    EXPECT_EQ(prims[0].numbers[4], FLT_MAX);
    EXPECT_EQ(prims[0].numbers[5], -FLT_MAX);
    EXPECT_TRUE(std::isnan(prims[0].numbers[6]));
    EXPECT_TRUE(std::isinf(prims[1].numbers[4]));
}

// The box is kept as smallest x, smallest y, largest x, largest y. It starts inside out, with
// INT32_MAX as the smallest and INT32_MIN as the largest, so the first point replaces all four
// values. Arcs and ellipses leave it in that empty state.
TEST_F(DrawingTest, TheTextBoxWidensByTheLinesAndPolygonsDrawn) {
    const DgnHandle block = Begin();
    // BeginText alone empties the box again. The cases rely on this, as no EndText runs between
    // them.
    const auto startBox = [&] { ASSERT_EQ(cb->BeginText(block, "", 0.0, 0, 0), S_OK); };
    const auto box = [&] { return CParserCallbackProbe(*cb).TextBox(); };
    // Two rings of one point each, (-7, 40) and (12, -3). Both are needed to reach the expected
    // box -7, -3, 12, 40; stopping after the first ring would leave -7, 40, -7, 40.
    const std::int32_t rings[] = {1, 1};
    const std::int32_t points[] = {-7, 40, 12, -3};
    const struct {
        const char* title;
        std::function<void()> draw;
        std::vector<std::int32_t> box;
    } cases[] = {
        {"line", [&] { cb->DrawLine(block, 5, -6, -7, 8); }, {-7, -6, 5, 8}},
        {"polyline", [&] { cb->DrawPolyline(block, 2, points); }, {-7, -3, 12, 40}},
        {"polygon", [&] { cb->DrawPolygon(block, 2, points); }, {-7, -3, 12, 40}},
        {"rings", [&] { cb->DrawPolyPolygon(block, points, rings, 2); }, {-7, -3, 12, 40}},
        {"arc",
         [&] { cb->DrawArc(block, 100, 100, 50, 50, 0, 1, 0); },
         {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}},
        {"ellipse",
         [&] { cb->DrawEllipse(block, 100, 100, 50, 50, 0, 1); },
         {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}},
        {"extremes",
         [&] { cb->DrawLine(block, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN); },
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Without this each case would be added to the box of the one before.
        startBox();
        c.draw();
        EXPECT_EQ(box(), c.box);
    }
    // Nothing is drawn before EndText, so the box is still empty there, and the line drawn
    // afterwards must not widen it.
    startBox();
    ASSERT_EQ(cb->EndText(block, ""), S_OK);
    cb->DrawLine(block, 1, 2, 3, 4);
    EXPECT_EQ(box(), (std::vector<std::int32_t>{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}));
}

} // namespace
