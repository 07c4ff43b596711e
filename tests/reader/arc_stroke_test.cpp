// Stroking of 2-D and 3-D elliptic arcs, and the native arc and ellipse offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dgn_builder.h"
#include "dgn_parser.h"
#include "recording_callback.h"

namespace {

constexpr double kDeg = 0.01745329252;
constexpr double kFull = 6.2831853072;
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kRotated[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};

struct Drawing {
    dgntest::RecordingCallback cb;
    CDgnParser p;
    CDgnScaleContext sc{nullptr};
    Drawing() {
        p.SetCallback(&cb);
        p.ResetForFile();
        sc.callback = &cb;
        sc.block = 101;
    }
    // Opens a complex shape collection through its header.
    void OpenComplex(std::uint16_t components) {
        const std::vector<std::uint8_t> bytes = dgntest::ComplexShapeHeader(components).ToBytes();
        std::copy(bytes.begin(), bytes.end(), header.bytes);
        p.BeginComplexShape2D(sc, header.View(static_cast<int>(bytes.size() / 2)));
    }
    DgnElementBuffer header;
};

struct Pt {
    long long x, y;
};

// The points of a recorded "DrawPolyline 101 n x,y x,y ..." (or DrawPolygon) call.
std::vector<Pt> PointsOf(const std::string& call) {
    std::istringstream in(call);
    std::string slot, block, count, point;
    in >> slot >> block >> count;
    std::vector<Pt> out;
    while (in >> point) {
        const auto comma = point.find(',');
        out.push_back({std::stoll(point.substr(0, comma)), std::stoll(point.substr(comma + 1))});
    }
    EXPECT_EQ(out.size(), std::stoul(count)) << call;
    return out;
}

TEST(ArcStroke, PointCounts) {
    struct Case {
        const char* name;
        bool is3D;
        double sweep;
        std::size_t points;
    } const cases[] = {
        {"2-D zero sweep", false, 0.0, 2},
        {"2-D one step", false, 6 * kDeg, 3},
        {"2-D just under one step", false, 5.9 * kDeg, 2},
        {"2-D quarter", false, 90 * kDeg, 17},
        {"2-D quarter clockwise", false, -90 * kDeg, 17},
        {"2-D full ellipse", false, kFull, 62},
        {"2-D largest element sweep", false, 0x7FFFFFFF / 360000.0 * kDeg, 996},
        {"3-D zero sweep", true, 0.0, 2},
        {"3-D quarter", true, 90 * kDeg, 9},
        {"3-D full ellipse", true, kFull, 32},
    };
    for (const auto& c : cases) {
        Drawing d;
        const double origin[3] = {0, 0, 0};
        const HRESULT hr =
            c.is3D ? d.p.StrokeArc3D(d.sc, origin, 100, 50, 0, c.sweep, kIdentity, 0, nullptr)
                   : d.p.DrawArc2D(d.sc, 0, 0, 100, 50, 0, c.sweep, 0, 0, nullptr);
        EXPECT_EQ(hr, S_OK) << c.name;
        const auto calls = d.cb.CallsStartingWith("DrawPolyline");
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(PointsOf(calls[0]).size(), c.points) << c.name;
    }
}

TEST(ArcStroke, PointsFollowTheEllipse) {
    // Quarter arc of a (100, 50) ellipse about (1000, 2000): from the primary axis end to
    // the secondary one; the last point lies exactly at start + sweep.
    Drawing d;
    d.p.DrawArc2D(d.sc, 1000, 2000, 100, 50, 0, 90 * kDeg, 0, 0, nullptr);
    const auto pts = PointsOf(d.cb.CallsStartingWith("DrawPolyline").at(0));
    EXPECT_EQ(pts.front().x, 1100);
    EXPECT_EQ(pts.front().y, 2000);
    EXPECT_NEAR(pts.back().x, 1000, 1);
    EXPECT_EQ(pts.back().y, 2050);
    // Point 1 is one 6-degree step on.
    EXPECT_EQ(pts[1].x, static_cast<long long>(1000 + 100 * std::cos(6 * kDeg)));
    EXPECT_EQ(pts[1].y, static_cast<long long>(2000 + 50 * std::sin(6 * kDeg)));

    // Clockwise: the same count, below the x axis.
    Drawing cw;
    cw.p.DrawArc2D(cw.sc, 0, 0, 100, 50, 0, -90 * kDeg, 0, 0, nullptr);
    const auto down = PointsOf(cw.cb.CallsStartingWith("DrawPolyline").at(0));
    EXPECT_LT(down[1].y, 0);
    EXPECT_EQ(down.back().y, -50);

    // A rotation of 180 degrees turns the start point to the other side of the centre.
    Drawing turned;
    turned.p.DrawArc2D(turned.sc, 0, 0, 100, 50, 0, 90 * kDeg, 180 * kDeg, 0, nullptr);
    const auto t = PointsOf(turned.cb.CallsStartingWith("DrawPolyline").at(0));
    EXPECT_NEAR(t.front().x, -100, 1);
    EXPECT_NEAR(t.back().y, -50, 1);
}

TEST(ArcStroke, ThreeDimensionalArcGoesThroughTheMatrix) {
    // A matrix taking local x to z: the arc stands up in the x-z plane... of the output.
    Drawing d;
    d.sc.SetDoubleOutput(true);
    const double toZ[9] = {0, 0, 0, 0, 1, 0, 1, 0, 0};
    const double origin[3] = {10, 20, 30};
    d.p.StrokeArc3D(d.sc, origin, 100, 50, 0, 90 * kDeg, toZ, 0, nullptr);
    const auto calls = d.cb.CallsStartingWith("DrawPolyline3D");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("DrawPolyline3D 101 9 10,20,130 ", 0), 0u) << calls[0];
}

TEST(ArcStroke, FillKindsAndTheOpenComplexShape) {
    Drawing filled;
    filled.p.DrawArc2D(filled.sc, 0, 0, 10, 10, 0, kFull, 0, DGN_FILL_SOLID, nullptr);
    EXPECT_EQ(filled.cb.Count("DrawPolygon"), 1u);
    EXPECT_EQ(filled.cb.Count("DrawPolyline"), 0u);

    Drawing filled3D;
    const double origin[3] = {0, 0, 0};
    filled3D.p.StrokeArc3D(filled3D.sc, origin, 10, 10, 0, kFull, kIdentity, DGN_FILL_SOLID,
                           nullptr);
    EXPECT_EQ(filled3D.cb.Count("DrawPolygon"), 1u);

    // Inside a complex shape the points join the collection and nothing is drawn, even
    // with native arcs on.
    Drawing complex;
    complex.OpenComplex(2);
    complex.p.SetNativeArcs(true);
    complex.p.DrawArc2D(complex.sc, 0, 0, 10, 10, 0, kFull, 0, 0, nullptr);
    EXPECT_TRUE(complex.cb.Calls().empty());
    EXPECT_EQ(complex.p.Area().complexPointCount, 62);
    EXPECT_EQ(complex.p.Area().ComplexComponentsLeft(), 1);
    complex.p.StrokeArc3D(complex.sc, origin, 10, 10, 0, 90 * kDeg, kIdentity, 0, nullptr);
    EXPECT_TRUE(complex.cb.Calls().empty());
    EXPECT_EQ(complex.p.Area().ComplexComponentsLeft(), 0);
}

TEST(ArcStroke, NonFiniteAndHugeSweeps) {
    const double kInf = std::numeric_limits<double>::infinity();
    for (const double sweep : {std::nan(""), kInf, -kInf}) {
        Drawing d;
        EXPECT_EQ(d.p.DrawArc2D(d.sc, 0, 0, 10, 10, 0, sweep, 0, 0, nullptr), S_OK);
        const double origin[3] = {0, 0, 0};
        EXPECT_EQ(d.p.StrokeArc3D(d.sc, origin, 10, 10, 0, sweep, kIdentity, 0, nullptr), S_OK);
        EXPECT_TRUE(d.cb.Calls().empty()) << sweep;
        std::unique_ptr<std::int32_t[]> ring;
        int n = -1;
        EXPECT_EQ(d.p.StrokeEllipse2D(0, 0, 10, 10, 0, sweep, 0, &ring, &n), E_INVALIDARG);
        EXPECT_EQ(n, -1);
    }
    // A sweep of many turns keeps at most one turn beyond the remainder.
    Drawing d;
    d.p.DrawArc2D(d.sc, 0, 0, 10, 10, 0, 1e9, 0, 0, nullptr);
    const auto pts = PointsOf(d.cb.CallsStartingWith("DrawPolyline").at(0));
    EXPECT_LE(pts.size(), 122u);
    EXPECT_GE(pts.size(), 62u);
}

TEST(ArcStroke, PointsBeyondThePlaneAreClampedMarkers) {
    // Found by fuzzing: an arc far outside the 32-bit plane strokes to INT32_MIN
    // coordinates (never undefined conversions), which a callback must be able to take.
    Drawing d;
    d.p.DrawArc2D(d.sc, 1e300, -1e300, 1e10, 1e10, 0, kFull, 0, 0, nullptr);
    const auto pts = PointsOf(d.cb.CallsStartingWith("DrawPolyline").at(0));
    ASSERT_EQ(pts.size(), 62u);
    for (const Pt& p : pts) {
        EXPECT_EQ(p.x, INT32_MIN);
        EXPECT_EQ(p.y, INT32_MIN);
    }
}

TEST(ArcStroke, StrokeEllipseHandsOverItsPoints) {
    Drawing d;
    std::unique_ptr<std::int32_t[]> ring;
    int n = 0;
    ASSERT_EQ(d.p.StrokeEllipse2D(500, 0, 100, 100, 0, kFull, 0, &ring, &n), S_OK);
    ASSERT_EQ(n, 62);
    EXPECT_EQ(ring[0], 600);
    EXPECT_EQ(ring[2 * 60], 600); // the last two points lie at 360 degrees
    EXPECT_EQ(ring[2 * 61], 600);
    EXPECT_TRUE(d.cb.Calls().empty());
    EXPECT_EQ(d.p.StrokeEllipse2D(0, 0, 1, 1, 0, kFull, 0, nullptr, &n), E_FAIL);
    EXPECT_EQ(d.p.StrokeEllipse2D(0, 0, 1, 1, 0, kFull, 0, &ring, nullptr), E_FAIL);
}

// Native arcs on, as DgnSetOptions sets them for DGN_OPTION_NATIVE_ARCS.
TEST(ArcStroke, NativeOffers) {
    struct Case {
        const char* name;
        double start, sweep;
        int fillKind;
        const char* first; // the first drawing call, up to its points
    } const cases[] = {
        {"full ellipse", 0, kFull, 0, "DrawEllipse 101 7 8 100 50 0.5 0"},
        {"filled full ellipse", 0, kFull, DGN_FILL_SOLID, "DrawEllipse 101 7 8 100 50 0.5 1"},
        {"arc", 0.25, 1.5, 0, "DrawArc 101 7 8 100 50 0.25 1.5 0.5"},
        {"full sweep from another start", 0.25, kFull, 0,
         "DrawArc 101 7 8 100 50 0.25 6.283185307 0.5"},
        {"two pi is not the full-ellipse constant", 0, 6.283185307179586, 0,
         "DrawArc 101 7 8 100 50 0 6.283185307 0.5"},
    };
    for (const auto& c : cases) {
        Drawing d;
        d.p.SetNativeArcs(true);
        EXPECT_EQ(
            d.p.DrawArc2D(d.sc, 7.9, 8.2, 100.7, 50.2, c.start, c.sweep, 0.5, c.fillKind, nullptr),
            S_OK)
            << c.name;
        ASSERT_EQ(d.cb.Calls().size(), 1u) << c.name;
        EXPECT_EQ(d.cb.Calls()[0], c.first) << c.name;
    }

    // Where the context cannot draw the curve natively, it is stroked.
    struct Refusal {
        const char* name;
        void (*setUp)(Drawing&);
        const char* slot;
    } const refusals[] = {
        {"native arcs off", [](Drawing& d) { d.p.SetNativeArcs(false); }, "DrawPolyline"},
        {"rotated root", [](Drawing& d) { d.sc.SetMatrix(kRotated); }, "DrawPolyline"},
        {"double output", [](Drawing& d) { d.sc.SetDoubleOutput(true); }, "DrawPolyline3D"},
        {"host refuses", [](Drawing& d) { d.cb.failSlot["DrawArc"] = E_FAIL; }, "DrawPolyline"},
    };
    for (const auto& r : refusals) {
        Drawing d;
        d.p.SetNativeArcs(true);
        r.setUp(d);
        EXPECT_EQ(d.p.DrawArc2D(d.sc, 0, 0, 100, 50, 0, 1.5, 0, 0, nullptr), S_OK) << r.name;
        EXPECT_EQ(d.cb.Count(r.slot), 1u) << r.name;
    }

    // A reference model's context hands the stroked points to its parent.
    Drawing d;
    d.p.SetNativeArcs(true);
    CDgnScaleContext child(&d.sc);
    child.block = 101;
    EXPECT_EQ(d.p.DrawArc2D(child, 0, 0, 100, 50, 0, kFull, 0, 0, nullptr), S_OK);
    EXPECT_EQ(d.cb.Count("DrawEllipse"), 0u);
    EXPECT_EQ(d.cb.Count("DrawPolyline"), 1u);

    // A host answer that is not a failure is passed on.
    Drawing positive;
    positive.p.SetNativeArcs(true);
    positive.cb.failSlot["DrawEllipse"] = S_FALSE;
    EXPECT_EQ(positive.p.DrawArc2D(positive.sc, 0, 0, 1, 1, 0, kFull, 0, 0, nullptr), S_FALSE);
    EXPECT_EQ(positive.cb.Count("DrawPolyline"), 0u);
}

} // namespace
