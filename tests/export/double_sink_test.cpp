// The double vector sink: the same elements as the integer sink for integral input (they
// share the encoder core), truncation of fractional and hostile doubles, refused counts,
// failing writes and the ignored calls.
#include <cmath>
#include <functional>
#include <limits>

#include "save_vector_data_d.h"
#include "vector_sink_fixture.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Adds a double sink to the base fixture's integer sink, both created on the same document and
// writing to the same stream. A test calls StartBoth first, and then reads what either sink wrote
// with AfterSeed or Written.
class DoubleSinkTest : public VectorSinkTest {
protected:
    // The double sink is let go before the base fixture takes the document down; left to the
    // member's destructor, the reference would outlive that teardown. Release also clears the
    // pointer, so the destructor has nothing left to do.
    void TearDown() override {
        dsink.Release();
        VectorSinkTest::TearDown();
    }
    // Both sinks of one document; the structure's flip reaches the integer sink only.
    void StartBoth(bool flip = false, double yMaximum = 0) {
        // A failed ASSERT in this helper returns from the helper only, and the calling test goes
        // on with dsink null.
        StartSink(flip, yMaximum);
        CComPtr<IUnknown> object;
        ASSERT_EQ(structure->CreateObject(VN_VECTOR_BLOCKD, CComVariant(0), nullptr, &object),
                  S_OK);
        // The address of dsink is written to directly, so dsink has to be empty here or its old
        // reference would be lost. Restart sees to that through TearDown.
        ASSERT_EQ(object->QueryInterface(IID_IVnSaveVectorDataD, reinterpret_cast<void**>(&dsink)),
                  S_OK);
    }
    // Gives a loop a new document for each case by running the fixture's own steps by hand. The
    // framework still runs TearDown once at the end of the test, on the fixture set up by the last
    // Restart.
    void Restart() {
        TearDown();
        SetUp();
    }

    // Null until StartBoth has run.
    CComPtr<IVnSaveVectorDataD> dsink;
};

// Makes n points as alternating x and y. x rises by 7 from -300, so no two points coincide, and y
// jumps about within -50 to 50. Point 0 is (-300, -50) and point 8 is (-244, -47), as 104 % 101 is
// 3. The cast comes before the subtraction to keep the negative results in signed arithmetic.
std::vector<LONG> IntegerRing(std::size_t n) {
    std::vector<LONG> p;
    for (std::size_t i = 0; i < n; ++i) {
        p.push_back(static_cast<LONG>(i * 7) - 300);
        p.push_back(static_cast<LONG>((i * 13) % 101) - 50);
    }
    return p;
}

// A double holds every 32-bit integer exactly, so this conversion changes no coordinate.
std::vector<DOUBLE> AsDoubles(const std::vector<LONG>& v) {
    return std::vector<DOUBLE>(v.begin(), v.end());
}

} // namespace

// Each case writes one element through the integer sink, notes the length, writes the same element
// through the double sink and compares the two halves of the output byte for byte. The rings of
// 150 and 250 points are long enough to be split into several elements.
TEST_F(DoubleSinkTest, WritesTheIntegerSinksBytesForIntegralInput) {
    const std::vector<LONG> ring150 = IntegerRing(150), ring250 = IntegerRing(250);
    const std::vector<DOUBLE> dring150 = AsDoubles(ring150), dring250 = AsDoubles(ring250);
    // Three rings with an empty one in the middle: 3 + 0 + 2 makes the 5 points, or 10
    // coordinates, of the arrays below.
    const LONG counts[3] = {3, 0, 2};
    const LONG rings[10] = {0, 0, 4, 0, 4, 4, 7, 7, 8, 8};
    const DOUBLE drings[10] = {0, 0, 4, 0, 4, 4, 7, 7, 8, 8};
    struct Case {
        const char* name;
        // A std::function is needed since the polygon cases capture the point arrays by reference.
        std::function<HRESULT(IVnSaveVectorData*)> integer;
        std::function<HRESULT(IVnSaveVectorDataD*)> dbl;
    };
    // The filled ellipse passes 7 as its flag, so a nonzero value other than TRUE has to fill as
    // well.
    const Case cases[] = {
        {"line", [](auto* s) { return s->AppendLine(-5, 7, 100000, -3); },
         [](auto* s) { return s->AppendLine(-5, 7, 100000, -3); }},
        {"point", [](auto* s) { return s->AppendPoint(5, 7); },
         [](auto* s) { return s->AppendPoint(5, 7); }},
        {"rectangle", [](auto* s) { return s->AppendRectangle(1, 2, 30, 40, FALSE); },
         [](auto* s) { return s->AppendRectangle(1, 2, 30, 40, FALSE); }},
        {"filled rectangle", [](auto* s) { return s->AppendRectangle(1, 2, 30, 40, TRUE); },
         [](auto* s) { return s->AppendRectangle(1, 2, 30, 40, TRUE); }},
        {"circle", [](auto* s) { return s->AppendCircle(50, -20, 1000, FALSE); },
         [](auto* s) { return s->AppendCircle(50, -20, 1000, FALSE); }},
        {"filled circle", [](auto* s) { return s->AppendCircle(50, -20, 1000, TRUE); },
         [](auto* s) { return s->AppendCircle(50, -20, 1000, TRUE); }},
        {"ellipse", [](auto* s) { return s->AppendEllipse(10, 20, 100, 50, 0.0f, FALSE); },
         [](auto* s) { return s->AppendEllipse(10, 20, 100, 50, 0.0, FALSE); }},
        {"filled ellipse", [](auto* s) { return s->AppendEllipse(10, 20, 100, 50, 0.0f, 7); },
         [](auto* s) { return s->AppendEllipse(10, 20, 100, 50, 0.0, 7); }},
        {"long polygon", [&](auto* s) { return s->AppendPolygon(150, ring150.data(), FALSE); },
         [&](auto* s) { return s->AppendPolygon(150, dring150.data(), FALSE); }},
        {"long filled polygon",
         [&](auto* s) { return s->AppendPolygon(250, ring250.data(), TRUE); },
         [&](auto* s) { return s->AppendPolygon(250, dring250.data(), TRUE); }},
        {"poly-polygon", [&](auto* s) { return s->AppendPolyPolygon(3, counts, 5, rings, 1); },
         [&](auto* s) { return s->AppendPolyPolygon(3, counts, 5, drings, 1); }},
    };
    for (const Case& c : cases) {
        StartBoth();
        // The same drawing state on both: layer, a palette colour, a mapped line style.
        sink->AppendLayer(12);
        dsink->AppendLayer(12);
        sink->AppendDrawColor1(240, 3, 0);
        dsink->AppendDrawColor(240, 3, 0);
        sink->AppendLineStyle(3);
        dsink->AppendLineStyle(3);
        EXPECT_EQ(c.integer(sink), S_OK) << c.name;
        // The length after the first element is where the second one starts. The state calls of
        // both sinks come before this point, so if they wrote bytes themselves, the total could
        // not be twice this length.
        const std::size_t half = AfterSeed().size();
        EXPECT_EQ(c.dbl(dsink), S_OK) << c.name;
        const exporttest::Bytes all = AfterSeed();
        ASSERT_GT(half, 0u) << c.name;
        // This has to stop the test on a mismatch, because the comparison below reads a full half
        // from the middle on and would run past the end of a shorter output.
        ASSERT_EQ(all.size(), 2 * half) << c.name;
        EXPECT_TRUE(std::equal(all.begin(), all.begin() + half, all.begin() + half)) << c.name;
        // The next case needs an empty document again, or its first half would include this case's
        // bytes.
        Restart();
    }
}

TEST_F(DoubleSinkTest, FractionsTruncateTowardZeroAndYIsNeverFlipped) {
    // The flip is switched on with a maximum of 100 so that a flipped y would show: 2.2 would land
    // far from the 2 expected here.
    StartBoth(true, 100);
    EXPECT_EQ(dsink->AppendLine(0.9, -0.9, 10.7, 2.2), S_OK);
    // Both signs of fraction are covered: -3.7 gives -3 and not -4, 2.999 gives 2, -2.999 gives
    // -2, and negative zero becomes plain 0.
    const DOUBLE polygon[6] = {-3.7, 5.5, 2.999, -2.999, 0.0, -0.0};
    EXPECT_EQ(dsink->AppendPolygon(3, polygon, FALSE), S_OK);
    EXPECT_EQ(dsink->AppendRectangle(0.5, 0.5, 9.9, -9.9, TRUE), S_OK);
    const auto written = Written();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].points, (Points{{0, 0}, {10, 2}}));
    EXPECT_EQ(written[1].points, (Points{{-3, 5}, {2, -2}, {0, 0}}));
    // The filled rectangle comes back as six points: its four corners and then the first corner
    // twice more.
    EXPECT_EQ(written[2].points, (Points{{0, 0}, {9, 0}, {9, -9}, {0, -9}, {0, 0}, {0, 0}}));
}

TEST_F(DoubleSinkTest, CoordinatesThatAreNotFiniteOrDoNotFitAreRefusedAndNothingIsWritten) {
    StartBoth();
    // The third point's x is 2 to the 31st, one more than the largest 32-bit integer.
    const DOUBLE big[6] = {0, 0, 2147483648.0, 0, 5, 5};
    const DOUBLE nan[6] = {0, 0, 1, 1, kNaN, 2};
    const LONG rings[2] = {3, 3};
    // The first ring of three points is good and only the last point of the second is not. A sink
    // that wrote ring by ring would already have put out the first ring when it met the infinity.
    const DOUBLE ringPoints[12] = {0, 0, 9, 0, 9, 9, 1, 1, 2, 1, -kInf, 2};
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
    };
    // What counts is the value after truncation. In the point case -2147483648.9 would fit, so the
    // infinity alone causes the refusal. In the circle case centre and radius both fit, but
    // 2147483000 + 1000 lies beyond 2147483647.
    const Case cases[] = {
        {"line NaN", [&] { return dsink->AppendLine(kNaN, 0, 1, 1); }},
        {"line beyond 32 bits", [&] { return dsink->AppendLine(0, 0, 1, 1e300); }},
        {"line just below", [&] { return dsink->AppendLine(0, 0, 1, -2147483649.0); }},
        {"point at infinity", [&] { return dsink->AppendPoint(-2147483648.9, kInf); }},
        {"rectangle", [&] { return dsink->AppendRectangle(0, 0, kNaN, 1, TRUE); }},
        {"circle NaN radius", [&] { return dsink->AppendCircle(0, 0, kNaN, FALSE); }},
        {"circle beyond the edge", [&] { return dsink->AppendCircle(2147483000.0, 0, 1000, 1); }},
        {"arc NaN start", [&] { return dsink->AppendArc(0, 0, 10, 10, kNaN, 90, 0); }},
        {"ellipse infinite rotation", [&] { return dsink->AppendEllipse(0, 0, 10, 10, kInf, 1); }},
        {"polygon", [&] { return dsink->AppendPolygon(3, big, FALSE); }},
        {"filled polygon", [&] { return dsink->AppendPolygon(3, nan, TRUE); }},
        {"a later ring", [&] { return dsink->AppendPolyPolygon(2, rings, 6, ringPoints, TRUE); }},
        {"a later ring, unfilled",
         [&] { return dsink->AppendPolyPolygon(2, rings, 6, ringPoints, FALSE); }},
    };
    // All cases share one document. A refused coordinate is not remembered as a failure: the line
    // at the edges that follows is accepted by the same sink.
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), E_INVALIDARG) << c.name;
    EXPECT_EQ(AfterSeed().size(), 0u);
    // The edges themselves are written.
    EXPECT_EQ(dsink->AppendLine(-2147483648.9, 2147483647.9, 0, 0), S_OK);
    const auto written = Written();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].points, (Points{{INT32_MIN, INT32_MAX}, {0, 0}}));
}

// An arc becomes a line string with a point about every 6 degrees: 90 degrees takes 15 steps and
// so 16 points, 60 degrees takes 11 points, and a full turn 61. A span below one step still has
// its two end points.
TEST_F(DoubleSinkTest, ArcPointsInDoublePrecision) {
    StartBoth();
    struct Case {
        double start, span, rotation;
        std::size_t points;
        std::pair<int, int> end; // within one unit
    };
    // A span of 0 means a full turn, and 1e300 is cut down to one. With equal radii the rotation
    // simply adds to the angles, so start 30, span 60 and rotation -90 end at angle 0, on (1000,
    // 0).
    const Case cases[] = {
        {0, 0.0, 0, 61, {1000, 0}},   {0, 360, 0, 61, {1000, 0}},  {0, 5.9, 0, 2, {994, 102}},
        {0, 3, 0, 2, {998, 52}},      {0, -90, 0, 16, {0, -1000}}, {0, 1e300, 0, 61, {1000, 0}},
        {0, 90, 90, 16, {-1000, 0}}, // the rotation turns the end point as well
        {30, 60, -90, 11, {1000, 0}},
    };
    // The arcs pile up in one document, so the newest is the last element, and the arc of -90
    // degrees, the fifth case, stays at index 4 for the check after the loop.
    for (const Case& c : cases) {
        EXPECT_EQ(dsink->AppendArc(0, 0, 1000, 1000, c.start, c.span, c.rotation), S_OK);
        const auto written = Written();
        ASSERT_FALSE(written.empty());
        const auto& arc = written.back();
        EXPECT_EQ(arc.type, 4) << c.span;
        ASSERT_EQ(arc.points.size(), c.points) << c.span;
        EXPECT_LE(std::abs(arc.points.back().first - c.end.first), 1) << c.span;
        EXPECT_LE(std::abs(arc.points.back().second - c.end.second), 1) << c.span;
    }
    // A negative span runs clockwise: the second point lies below the x axis.
    EXPECT_LT(Written()[4].points[1].second, 0);
    // A span that is huge but finite was drawn above as a full turn; NaN and infinity are refused
    // and leave the length as it was.
    const std::size_t before = AfterSeed().size();
    EXPECT_EQ(dsink->AppendArc(0, 0, 10, 10, 0, kNaN, 0), E_INVALIDARG);
    EXPECT_EQ(dsink->AppendArc(0, 0, 10, 10, 0, -kInf, 0), E_INVALIDARG);
    EXPECT_EQ(AfterSeed().size(), before);
}

TEST_F(DoubleSinkTest, CountsAreRefusedBeforeAnyPointIsRead) {
    StartBoth();
    // One point only, deliberately fewer than the counts below claim. Reading points before the
    // counts are checked would run past the end of this array.
    const DOUBLE one[2] = {1, 1};
    // The sum of 2, -1 and 2 is 3, just the total passed with it, so a comparison of the sum alone
    // would not notice the negative ring.
    const LONG negativeRing[3] = {2, -1, 2};
    // These add up to 4294967294, which in 32 bits would wrap round to -2.
    const LONG hugeRings[2] = {0x7FFFFFFF, 0x7FFFFFFF};
    const LONG twoRings[2] = {2, 2};
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT want;
    };
    // A null array is an error only when its count is above zero. With a count of 0 it is accepted
    // and nothing is written.
    const Case cases[] = {
        {"negative count", [&] { return dsink->AppendPolygon(-1, one, FALSE); }, E_INVALIDARG},
        {"huge count", [&] { return dsink->AppendPolygon(0x7FFFFFFF, one, TRUE); }, E_INVALIDARG},
        {"no points", [&] { return dsink->AppendPolygon(3, nullptr, FALSE); }, E_POINTER},
        {"empty", [&] { return dsink->AppendPolygon(0, nullptr, TRUE); }, S_OK},
        {"negative rings", [&] { return dsink->AppendPolyPolygon(-2, negativeRing, 0, one, 0); },
         E_INVALIDARG},
        {"no ring counts", [&] { return dsink->AppendPolyPolygon(2, nullptr, 0, one, 0); },
         E_POINTER},
        {"a negative ring", [&] { return dsink->AppendPolyPolygon(3, negativeRing, 3, one, 0); },
         E_INVALIDARG},
        {"ring sum too large", [&] { return dsink->AppendPolyPolygon(2, hugeRings, 0, one, 0); },
         E_INVALIDARG},
        {"rings without points",
         [&] { return dsink->AppendPolyPolygon(2, twoRings, 4, nullptr, 0); }, E_POINTER},
        {"no rings", [&] { return dsink->AppendPolyPolygon(0, nullptr, 0, nullptr, 1); }, S_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.want) << c.name;
    EXPECT_EQ(AfterSeed().size(), 0u);
}

// The first failed write is kept for the whole document. Every later call on either sink answers
// with that error, and so does closing the document.
TEST_F(DoubleSinkTest, AFailedWriteIsAnsweredAndNothingIsWrittenAfterIt) {
    StartBoth();
    EXPECT_EQ(dsink->AppendLine(0, 0, 1, 1), S_OK);
    vnplat::StreamControl(stream)->SetWriteFailure(STG_E_WRITEFAULT);
    EXPECT_EQ(dsink->AppendCircle(0, 0, 5, TRUE), STG_E_WRITEFAULT);
    // The stream works again from here on, so the errors below can only come from the remembered
    // failure and not from new writes.
    vnplat::StreamControl(stream)->SetWriteFailure(S_OK);
    const LONG counts[2] = {2, 2};
    const DOUBLE points[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    EXPECT_EQ(dsink->AppendPolyPolygon(2, counts, 4, points, FALSE), STG_E_WRITEFAULT);
    EXPECT_EQ(dsink->AppendArc(0, 0, 5, 5, 0, 90, 0), STG_E_WRITEFAULT);
    EXPECT_EQ(dsink->AppendPoint(1, 1), STG_E_WRITEFAULT);
    EXPECT_EQ(sink->AppendPoint(1, 1), STG_E_WRITEFAULT); // the stream is shared
    EXPECT_EQ(filter->CloseDocument(), STG_E_WRITEFAULT);
    // Just the first line's 52 bytes; neither the failed circle nor anything after it left a
    // trace.
    EXPECT_EQ(AfterSeed().size(), 52u);
}

TEST_F(DoubleSinkTest, IgnoredCallsAndTheInterfaceVersion) {
    StartBoth();
    LONG version = 0;
    EXPECT_EQ(dsink->GetInterfaceVersion(&version), S_OK);
    EXPECT_EQ(version, 188);
    EXPECT_EQ(dsink->GetInterfaceVersion(nullptr), E_POINTER);
    const DOUBLE points[4] = {0, 0, 5, 5};
    const LONG dashes[2] = {1, 2};
    const BYTE bytes[4] = {};
    CComBSTR text(u"text");
    // Each of these calls has to answer S_OK and add no bytes. No element is appended in this
    // test, so the length check at the end covers the calls' own output and not what they may
    // change for later elements.
    EXPECT_EQ(dsink->AppendBezier(2, points), S_OK);
    EXPECT_EQ(dsink->StartClipRegion(2, points), S_OK);
    EXPECT_EQ(dsink->AppendClipRegion(2, points), S_OK);
    EXPECT_EQ(dsink->EndClipRegion(), S_OK);
    EXPECT_EQ(dsink->AppendTextElement(0, 0, 9, 9, 0.0, 10, 0, text), S_OK);
    EXPECT_EQ(dsink->AppendText(0, 0, text), S_OK);
    EXPECT_EQ(dsink->AppendDib(0, 0, 1, 1, 4, bytes, 0), S_OK);
    EXPECT_EQ(dsink->AppendMeta(0, 0, 1, 1, 4, bytes, TRUE), S_OK);
    EXPECT_EQ(dsink->AppendLogFont(4, bytes), S_OK);
    EXPECT_EQ(dsink->AppendSubBlock(text, text, 0, 0), S_OK);
    EXPECT_EQ(dsink->AppendSubBlockAttribute(text, text), S_OK);
    EXPECT_EQ(dsink->AppendSubBlockExtraData(text, 0, 0, 0, 0, 1, 1, 1), S_OK);
    EXPECT_EQ(dsink->AppendSubBlockEnd(), S_OK);
    EXPECT_EQ(dsink->DefineFillPattern(0, 2, 2, 4, bytes), S_OK);
    EXPECT_EQ(dsink->AppendFillStyle(1, 1), S_OK);
    EXPECT_EQ(dsink->AppendEntity(1, 2, 3), S_OK);
    EXPECT_EQ(dsink->AppendMarkupObject(1), S_OK);
    EXPECT_EQ(dsink->AppendLineDash(2, dashes), S_OK);
    EXPECT_EQ(dsink->AppendLineAttributes(1), S_OK);
    EXPECT_EQ(dsink->AppendLineWeight(3), S_OK);
    EXPECT_EQ(dsink->AppendLineWidth(2.5), S_OK);
    EXPECT_EQ(dsink->AppendPen(2), S_OK);
    EXPECT_EQ(dsink->AppendDrawMode(1), S_OK);
    EXPECT_EQ(dsink->AppendDrawColorBack(), S_OK);
    EXPECT_EQ(dsink->AppendFillColorBack(), S_OK);
    EXPECT_EQ(dsink->AppendPolyFillMode(VN_WINDING), S_OK);
    EXPECT_EQ(dsink->PutAttribute(text, CComVariant(1)), S_OK);
    EXPECT_EQ(dsink->EndObject(), S_OK);
    EXPECT_EQ(AfterSeed().size(), 0u);
    CComPtr<ISupportErrorInfo> info;
    ASSERT_EQ(dsink->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IVnSaveVectorDataD), S_OK);
    CComPtr<IVnSaveVectorData> other;
    // The two sinks are separate objects: the double one does not hand out the integer interface.
    EXPECT_EQ(dsink->QueryInterface(IID_IVnSaveVectorData, reinterpret_cast<void**>(&other)),
              E_NOINTERFACE);
}

// State set before an element lasts until it is changed. The stipple call between the two points
// puts the style bits to 0, while the colour in the high byte stays at 1.
TEST_F(DoubleSinkTest, ColourAndStippleReachTheElements) {
    StartBoth();
    dsink->AppendLineStyle(1);
    dsink->AppendDrawColor(0, 0, 250);
    EXPECT_EQ(dsink->AppendPoint(0, 0), S_OK);
    dsink->AppendLineStipple(3, 0x5555);
    EXPECT_EQ(dsink->AppendPoint(0, 0), S_OK);
    const exporttest::Bytes b = AfterSeed();
    // Each point is written as one element of 52 bytes, so the second starts at byte 52.
    ASSERT_EQ(b.size(), 104u);
    EXPECT_EQ(exporttest::WordAt(b, 0, 17), 0x0102); // near blue is entry 1, style 1 is 2
    EXPECT_EQ(exporttest::WordAt(b, 52, 17), 0x0100);
}
