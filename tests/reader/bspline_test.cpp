// B-spline curves: the samples of a curve against its Bezier form, short pole elements,
// the order from the curve header and where it holds, counting inside complex shapes, the
// bottom-up basis against the plain recursion, long curves of the highest order, and the
// sample files with knots and surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dgn_parser.h"
#include "direct_run.h"
#include "element_walk.h"
#include "pass_run.h"

namespace {

using dgntest::Calls;
using dgntest::Design;
using dgntest::Element;
using dgntest::PassRun;
using dgntest::Point2;
using dgntest::Point3;

// The points of a recorded polyline ("DrawPolyline 101 3 0,0 5,5 9,0"), as doubles.
std::vector<std::vector<double>> PointsOf(const std::string& call) {
    std::istringstream in(call);
    std::string slot, block, count, point;
    in >> slot >> block >> count;
    std::vector<std::vector<double>> points;
    while (in >> point) {
        std::vector<double> p;
        std::istringstream coords(point);
        for (std::string c; std::getline(coords, c, ',');)
            p.push_back(std::stod(c));
        points.push_back(p);
    }
    return points;
}

// The Bezier curve of the poles at t, by Bernstein polynomials.
std::vector<double> Bezier(const std::vector<std::vector<double>>& poles, double t) {
    const int n = static_cast<int>(poles.size()) - 1;
    std::vector<double> p(poles[0].size(), 0.0);
    for (int i = 0; i <= n; ++i) {
        const double b = std::tgamma(n + 1) / (std::tgamma(i + 1) * std::tgamma(n - i + 1)) *
                         std::pow(t, i) * std::pow(1 - t, n - i);
        for (std::size_t c = 0; c < p.size(); ++c)
            p[c] += b * poles[i][c];
    }
    return p;
}

// Expects `call` to be a polyline of `count` samples on the Bezier curve of the poles at
// t = j / (count - 1), each within one unit (the samples are truncated to integers), the
// first and last exactly on the end poles.
void ExpectOnBezier(const std::string& call, const std::vector<std::vector<double>>& poles,
                    std::size_t count) {
    const auto points = PointsOf(call);
    ASSERT_EQ(points.size(), count) << call;
    EXPECT_EQ(points.front(), poles.front());
    EXPECT_EQ(points.back(), poles.back());
    for (std::size_t j = 0; j < count; ++j) {
        const auto expected = Bezier(poles, static_cast<double>(j) / (count - 1));
        for (std::size_t c = 0; c < expected.size(); ++c)
            EXPECT_NEAR(points[j][c], expected[c], 1.0) << "sample " << j << " of " << call;
    }
}

const std::vector<Point2> kArch = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};

TEST(Bspline, ACubicOfFourPolesIsItsBezierCurve) {
    // Order 4 (word 20 = 2) over 4 poles: the knots 0, 0, 0, 0, 1, 1, 1, 1 and 32 samples.
    PassRun flat(
        dgntest::Design2D({dgntest::BsplineCurveHeader(4), dgntest::BsplinePoles2D(kArch)}));
    const Calls lines = flat.cb.CallsStartingWith("DrawPolyline");
    ASSERT_EQ(lines.size(), 1u);
    ExpectOnBezier(lines[0], {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}, 32);

    // In 3-D, with double output, z follows the poles as well.
    PassRun deep(
        dgntest::Design3D({dgntest::BsplineCurveHeader(4),
                           dgntest::BsplinePoles3D(
                               {{0, 0, 0}, {0, 1000, 300}, {1000, 1000, 600}, {1000, 0, 900}})}),
        DGN_OPTION_DOUBLE_OUTPUT);
    const Calls lines3D = deep.cb.CallsStartingWith("DrawPolyline3D");
    ASSERT_EQ(lines3D.size(), 1u);
    ExpectOnBezier(lines3D[0], {{0, 0, 0}, {0, 1000, 300}, {1000, 1000, 600}, {1000, 0, 900}}, 32);
}

TEST(Bspline, TheOrderComesFromTheLowFourBitsOfWord20) {
    // 0x0013 is order 5: over five poles the curve is their quartic Bezier curve (order 3
    // would be a different, piecewise curve).
    const std::vector<Point2> poles = {{0, 0}, {0, 800}, {400, 1200}, {800, 800}, {800, 0}};
    PassRun r(dgntest::Design2D(
        {dgntest::BsplineCurveHeader(2).SetWord(20, 0x0013), dgntest::BsplinePoles2D(poles)}));
    const Calls lines = r.cb.CallsStartingWith("DrawPolyline");
    ASSERT_EQ(lines.size(), 1u);
    ExpectOnBezier(lines[0], {{0, 0}, {0, 800}, {400, 1200}, {800, 800}, {800, 0}}, 40);
}

TEST(Bspline, OrderBitsAboveTheLowFourAreNotTheOrders) {
    // Word 20 = 0x00F2 over twenty poles: order 4, the same curve as word 20 = 2, however
    // many more poles the upper bits would let a higher order use.
    std::vector<Point2> poles;
    for (int i = 0; i < 20; ++i)
        poles.push_back({100 * i, (i % 2) * 500});
    PassRun high(dgntest::Design2D(
        {dgntest::BsplineCurveHeader(2).SetWord(20, 0x00F2), dgntest::BsplinePoles2D(poles)}));
    PassRun plain(
        dgntest::Design2D({dgntest::BsplineCurveHeader(4), dgntest::BsplinePoles2D(poles)}));
    const Calls curve = plain.cb.CallsStartingWith("DrawPolyline");
    ASSERT_EQ(curve.size(), 1u);
    EXPECT_EQ(high.cb.CallsStartingWith("DrawPolyline"), curve);
}

TEST(Bspline, ShortAndMalformedPoleElements) {
    const Element header = dgntest::BsplineCurveHeader(4);
    struct Case {
        const char* name;
        Element poles;
        Calls drawn;
    } const cases[] = {
        {"two poles: the polyline of the poles",
         dgntest::BsplinePoles2D({{1, 2}, {30, 40}}),
         {"DrawPolyline 101 2 1,2 30,40"}},
        {"one pole: a point", dgntest::BsplinePoles2D({{7, 8}}), {"DrawPoint 101 7 8"}},
        {"no poles: nothing", dgntest::BsplinePoles2D({}), {}},
        {"a negative count: nothing",
         dgntest::BsplinePoles2D({{1, 2}, {3, 4}}).SetWord(18, 0xFFFE),
         {}},
        {"a count beyond the poles held: the poles held",
         dgntest::BsplinePoles2D({{1, 2}, {30, 40}}).SetWord(18, 500),
         {"DrawPolyline 101 2 1,2 30,40"}},
    };
    for (const auto& c : cases) {
        PassRun r(dgntest::Design2D({header, c.poles}));
        EXPECT_EQ(r.read, S_OK) << c.name;
        EXPECT_EQ(r.Drawn(), c.drawn) << c.name;
    }
}

TEST(Bspline, FewerPolesThanTheOrderMakeTheBezierCurveOfThePoles) {
    // Order 6 over three poles is taken as order 3: the quadratic through the poles' hull.
    PassRun r(dgntest::Design2D({dgntest::BsplineCurveHeader(6),
                                 dgntest::BsplinePoles2D({{0, 0}, {500, 1000}, {1000, 0}})}));
    const Calls lines = r.cb.CallsStartingWith("DrawPolyline");
    ASSERT_EQ(lines.size(), 1u);
    ExpectOnBezier(lines[0], {{0, 0}, {500, 1000}, {1000, 0}}, 24);
}

TEST(Bspline, WhereTheOrderHolds) {
    const Element poles2D = dgntest::BsplinePoles2D({{0, 0}, {10, 10}});
    const Element poles3D = dgntest::BsplinePoles3D({{0, 0, 0}, {10, 10, 10}});
    struct Case {
        const char* name;
        Design design;
        std::size_t polylines;
    } const cases[] = {
        {"2-D poles before any curve header", dgntest::Design2D({poles2D}), 0},
        {"3-D poles before any curve header", dgntest::Design3D({poles3D}), 0},
        {"3-D poles after a surface header",
         dgntest::Design3D(
             {dgntest::BsplineCurveHeader(4), dgntest::BsplineSurfaceHeader(), poles3D}),
         0},
        {"a surface header has no effect in 2-D",
         dgntest::Design2D(
             {dgntest::BsplineCurveHeader(4), dgntest::BsplineSurfaceHeader(), poles2D}),
         1},
        {"one curve header serves every later pole element",
         dgntest::Design2D(
             {dgntest::BsplineCurveHeader(4), poles2D, dgntest::Line2D({0, 0}, {1, 1}), poles2D}),
         2},
        {"a curve header after a surface header brings the poles back",
         dgntest::Design3D(
             {dgntest::BsplineSurfaceHeader(), poles3D, dgntest::BsplineCurveHeader(3), poles3D}),
         1},
    };
    for (const auto& c : cases) {
        PassRun r(c.design);
        EXPECT_EQ(r.read, S_OK) << c.name;
        EXPECT_EQ(r.cb.Count("DrawPolyline"), c.polylines) << c.name;
    }
}

TEST(Bspline, ComponentsOfAComplexShapeCountAndJoinTheOutline) {
    // Header of 4 components: a line, the curve header, its poles and a knot; the shape
    // closes after the knot and the line after it is drawn on its own.
    const std::vector<Point2> arch = {{1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
    Design d;
    d.Add(dgntest::DesignHeader());
    d.AddGroup(dgntest::ComplexShapeHeader(4),
               {dgntest::Line2D({0, 0}, {1000, 0}), dgntest::BsplineCurveHeader(4),
                dgntest::BsplinePoles2D(arch), Element(DGN_TYPE_BSPLINE_KNOT)});
    d.Add(dgntest::Line2D({5, 6}, {7, 8}));
    PassRun r(d);
    const Calls lines = r.cb.CallsStartingWith("DrawPolyline");
    ASSERT_EQ(lines.size(), 1u);
    // The line's two points and the curve's 32 samples, of which the first repeats the
    // line's end and is dropped.
    const auto outline = PointsOf(lines[0]);
    ASSERT_EQ(outline.size(), 33u);
    EXPECT_EQ(outline[0], (std::vector<double>{0, 0}));
    EXPECT_EQ(outline[1], (std::vector<double>{1000, 0}));
    EXPECT_EQ(outline.back(), (std::vector<double>{0, 0}));
    EXPECT_EQ(r.cb.CallsStartingWith("DrawLine"), Calls{"DrawLine 101 5 6 7 8"});

    // The same in 3-D, filled.
    Design deep = dgntest::Design3D({});
    deep.AddGroup(dgntest::ComplexShapeHeader(3).Linkage(dgntest::FillColorLinkage(2)),
                  {dgntest::BsplineCurveHeader(3),
                   dgntest::BsplinePoles3D({{0, 0, 5}, {500, 1000, 5}, {1000, 0, 5}}),
                   dgntest::Line3D({1000, 0, 5}, {0, 0, 5})});
    deep.Add(dgntest::Line3D({5, 6, 0}, {7, 8, 0}));
    PassRun r3(deep);
    const Calls polygons = r3.cb.CallsStartingWith("DrawPolygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(PointsOf(polygons[0]).size(), 24u + 1 + 1); // samples, the line's end, closing
    EXPECT_EQ(r3.cb.CallsStartingWith("DrawLine"), Calls{"DrawLine 101 5 6 7 8"});
}

TEST(Bspline, PoleElementsThatDrawNothingStillCountInAComplexShape) {
    struct Case {
        const char* name;
        std::vector<Element> components;
    } const cases[] = {
        {"poles before any curve header", {dgntest::BsplinePoles2D({{0, 0}, {5, 5}, {9, 0}})}},
        {"no poles", {dgntest::BsplineCurveHeader(4), dgntest::BsplinePoles2D({})}},
    };
    for (const auto& c : cases) {
        std::vector<Element> components = c.components;
        components.push_back(dgntest::LineString2D({{0, 0}, {10, 0}, {10, 10}}));
        Design d;
        d.Add(dgntest::DesignHeader());
        d.AddGroup(dgntest::ComplexShapeHeader(static_cast<std::uint16_t>(components.size())),
                   components);
        d.Add(dgntest::Line2D({5, 6}, {7, 8}));
        PassRun r(d);
        EXPECT_EQ(r.cb.CallsStartingWith("DrawPolyline"),
                  Calls{"DrawPolyline 101 3 0,0 10,0 10,10"})
            << c.name;
        EXPECT_EQ(r.cb.CallsStartingWith("DrawLine"), Calls{"DrawLine 101 5 6 7 8"}) << c.name;
    }
}

// N(i, k, t) by the Cox-de Boor recursion exactly as it is defined.
double RecursiveBasis(int i, int k, const double* u, double t) {
    if (k == 1) return (u[i] <= t && t < u[i + 1]) ? 1.0 : 0.0;
    const double a = u[i + k - 1] - u[i];
    const double b = u[i + k] - u[i + 1];
    if (a == 0.0 && b == 0.0) return 0.0;
    if (a == 0.0) return (u[i + k] - t) / b * RecursiveBasis(i + 1, k - 1, u, t);
    if (b == 0.0) return (t - u[i]) / a * RecursiveBasis(i, k - 1, u, t);
    return (t - u[i]) / a * RecursiveBasis(i, k - 1, u, t) +
           (u[i + k] - t) / b * RecursiveBasis(i + 1, k - 1, u, t);
}

TEST(Bspline, TheBasisGivesTheRecursionsValues) {
    // Curve points from the memoised basis equal, to the last bit, the sums over the plain
    // recursion, for orders 2 to 8 over random poles and parameters across the range and
    // beyond its end.
    std::mt19937 random(17);
    std::uniform_int_distribution<std::int32_t> coordinate(-100000, 100000);
    for (int k = 2; k <= 8; ++k) {
        for (int poleCount : {k, k + 1, 12}) {
            const int n = poleCount - 1;
            std::vector<std::int32_t> poles(3 * static_cast<std::size_t>(poleCount));
            for (auto& v : poles)
                v = coordinate(random);
            std::vector<double> knots(static_cast<std::size_t>(n + k + 1));
            CDgnParser::MakeKnotVector(knots.data(), n, k);
            const double end = n - k + 2;
            for (int s = 0; s <= 40; ++s) {
                const double t = end * s / 37.0; // past the end from s = 38 on
                double got[3];
                CDgnParser::EvalBspline(knots.data(), n, k, t, poles.data(), 3, got);
                double want[3] = {0, 0, 0};
                for (int i = 0; i <= n; ++i) {
                    const double b = RecursiveBasis(i, k, knots.data(), t);
                    for (int c = 0; c < 3; ++c)
                        want[c] += poles[3 * i + c] * b;
                }
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(got[c], want[c]) << "order " << k << ", " << poleCount
                                               << " poles, t = " << t << ", coordinate " << c;
            }
        }
    }
}

TEST(Bspline, KnotVectors) {
    const struct {
        int n;
        int k;
        std::vector<double> knots;
    } cases[] = {
        {3, 4, {0, 0, 0, 0, 1, 1, 1, 1}},
        {5, 3, {0, 0, 0, 1, 2, 3, 4, 4, 4}},
        {2, 2, {0, 0, 1, 2, 2}},
    };
    for (const auto& c : cases) {
        std::vector<double> knots(c.knots.size());
        CDgnParser::MakeKnotVector(knots.data(), c.n, c.k);
        EXPECT_EQ(knots, c.knots) << "n " << c.n << ", k " << c.k;
    }
}

TEST(Bspline, TheHighestOrderOverAsManyPolesAsAnElementHolds) {
    // Order 17 over 1,019 poles (2-D) and 679 poles (3-D), the most an element buffer holds:
    // eight samples a pole, from the first pole to the last. A basis evaluated by plain
    // recursion would take 2^16 calls per function here.
    std::vector<Point2> flat(1019);
    for (std::size_t i = 0; i < flat.size(); ++i)
        flat[i] = {static_cast<std::int32_t>(10 * i), static_cast<std::int32_t>(i % 7 * 100)};
    PassRun r(dgntest::Design2D({dgntest::BsplineCurveHeader(17), dgntest::BsplinePoles2D(flat)}));
    const Calls lines = r.cb.CallsStartingWith("DrawPolyline");
    ASSERT_EQ(lines.size(), 1u);
    const auto points = PointsOf(lines[0]);
    ASSERT_EQ(points.size(), 8u * 1019);
    EXPECT_EQ(points.front(), (std::vector<double>{0, 0}));
    EXPECT_EQ(points.back(), (std::vector<double>{10180, 1018 % 7 * 100}));
    for (std::size_t j = 1; j < points.size(); ++j)
        EXPECT_GE(points[j][0], points[j - 1][0]); // the curve runs left to right

    std::vector<Point3> deep(679);
    for (std::size_t i = 0; i < deep.size(); ++i)
        deep[i] = {static_cast<std::int32_t>(i), static_cast<std::int32_t>(i % 5),
                   static_cast<std::int32_t>(2 * i)};
    PassRun r3(dgntest::Design3D({dgntest::BsplineCurveHeader(17), dgntest::BsplinePoles3D(deep)}));
    EXPECT_EQ(r3.read, S_OK);
    const Calls lines3D = r3.cb.CallsStartingWith("DrawPolyline");
    ASSERT_EQ(lines3D.size(), 1u);
    EXPECT_EQ(PointsOf(lines3D[0]).size(), 8u * 679);
}

namespace fs = std::filesystem;

std::vector<std::uint8_t> Sample(const char* name) {
    const fs::path path = fs::path(DGN_SAMPLES_DIR) / name;
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

TEST(Bspline, TheMalformedKnotSampleReadsClean) {
    const auto bytes = Sample("malformed-knot-2d.dgn");
    if (bytes.empty()) GTEST_SKIP() << "no samples beside the project";
    PassRun r(bytes);
    EXPECT_EQ(r.read, S_OK);
    EXPECT_TRUE(r.Drawn().empty());
    EXPECT_TRUE(r.cb.BracketErrors().empty());
}

TEST(Bspline, TheSurfaceSampleDrawsNothingOfItsSurfacesOrTheirPoles) {
    // The same pass over a copy whose pole and surface elements are of a type the reader
    // does not know draws exactly the same: no path draws those elements.
    const auto bytes = Sample("bspline-surfaces-3d.dgn");
    if (bytes.empty()) GTEST_SKIP() << "no samples beside the project";
    std::vector<std::uint8_t> blind = bytes;
    int changed = 0;
    std::size_t at = 0;
    for (const auto& e : dgntest::WalkElements(bytes)) {
        if (e.type == DGN_TYPE_BSPLINE_POLE || e.type == DGN_TYPE_BSPLINE_SURFACE) {
            blind[at + 1] = static_cast<std::uint8_t>((blind[at + 1] & 0x80) | 1); // type 1
            ++changed;
        }
        at += 2 * e.words;
    }
    EXPECT_EQ(changed, 1002 + 196);
    for (std::uint32_t options : {0u, DGN_OPTION_DOUBLE_OUTPUT}) {
        PassRun read(bytes, options);
        PassRun reference(blind, options);
        EXPECT_EQ(read.read, S_OK);
        EXPECT_EQ(read.cb.Calls(), reference.cb.Calls());
    }
}

} // namespace
