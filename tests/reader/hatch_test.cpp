// Hatching of 2-D polygons: line placement per direction, crossings at vertices, sorting
// along the line, and hostile parameters that must finish at once.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cpu_time.h"
#include "dgn_parser.h"
#include "recording_callback.h"

namespace {

constexpr double kPi = 3.141592653589793;
using Poly = std::vector<std::int32_t>;
using Lines = std::vector<std::string>;

struct Hatching {
    dgntest::RecordingCallback cb;
    CDgnParser p;
    CDgnScaleContext sc{nullptr};
    Hatching() {
        p.SetCallback(&cb);
        sc.callback = &cb;
        sc.block = 101;
    }
    HRESULT Run(const Poly& poly, double angle1, double spacing1, double angle2 = 0,
                double spacing2 = 0) {
        return p.HatchPolygon(sc, poly.data(), static_cast<int>(poly.size() / 2), angle1, spacing1,
                              angle2, spacing2);
    }
    Lines Spans() const { return cb.CallsStartingWith("DrawLine"); }
};

struct Span {
    long long x1, y1, x2, y2;
};

Span Parse(const std::string& call) {
    std::istringstream in(call);
    std::string slot, block;
    Span s{};
    in >> slot >> block >> s.x1 >> s.y1 >> s.x2 >> s.y2;
    return s;
}

const Poly kSquare = {0, 0, 100, 0, 100, 100, 0, 100, 0, 0};

TEST(Hatch, AxisParallelLinesOnASquare) {
    Hatching horizontal;
    EXPECT_EQ(horizontal.Run(kSquare, 0, 10), S_OK);
    Lines expected;
    for (int y = 10; y <= 90; y += 10)
        expected.push_back("DrawLine 101 0 " + std::to_string(y) + " 100 " + std::to_string(y));
    EXPECT_EQ(horizontal.Spans(), expected); // the line along the top edge draws nothing

    Hatching vertical;
    vertical.Run(kSquare, kPi / 2, 10);
    expected.clear();
    for (int x = 10; x <= 100; x += 10)
        expected.push_back("DrawLine 101 " + std::to_string(x) + " 0 " + std::to_string(x) +
                           " 100");
    // Sorted by y: bottom end first. A line along an edge draws it when the area lies on
    // the line's left (here the right edge), and nothing when it lies on its right.
    EXPECT_EQ(vertical.Spans(), expected);

    // A polygon lower than the spacing gets no horizontal line.
    Hatching low;
    low.Run({0, 0, 100, 0, 100, 9, 0, 9, 0, 0}, 0, 10);
    EXPECT_TRUE(low.Spans().empty());
}

TEST(Hatch, LineThroughVerticesIsCountedOnce) {
    // The line y = 50 runs through the diamond's left and right vertices: one span.
    Hatching h;
    h.Run({0, 50, 50, 0, 100, 50, 50, 100, 0, 50}, 0, 50);
    EXPECT_EQ(h.Spans(), Lines{"DrawLine 101 0 50 100 50"});
}

TEST(Hatch, VerticalCrossingsArePairedAlongTheLine) {
    // A C-shaped polygon that starts in the middle of its lower arm: at x = 50 the edge
    // order of the crossings is y = 20, 80, 100, 0. Pairs along the line are the two arms.
    const Poly c = {100, 20, 20, 20, 20, 80, 100, 80, 100, 100, 0, 100, 0, 0, 100, 0, 100, 20};
    Hatching h;
    h.Run(c, kPi / 2, 50);
    EXPECT_EQ(h.cb.CallsStartingWith("DrawLine 101 50 "),
              (Lines{"DrawLine 101 50 0 50 20", "DrawLine 101 50 80 50 100"}));
}

TEST(Hatch, OpenRingIsClosed) {
    Hatching open, closed;
    open.Run({0, 0, 100, 0, 100, 100, 0, 100}, kPi / 4, 10);
    closed.Run(kSquare, kPi / 4, 10);
    EXPECT_FALSE(closed.Spans().empty());
    EXPECT_EQ(open.Spans(), closed.Spans());
}

TEST(Hatch, AnglesAboveNinetyDegreesCoverTallShapes) {
    // A tall narrow rectangle hatched at 45 and at 135 degrees: the second is the mirror
    // of the first, and both reach from the bottom to the top.
    const Poly tall = {0, 0, 10, 0, 10, 1000, 0, 1000, 0, 0};
    for (const double angle : {kPi / 4, 3 * kPi / 4, -kPi / 4}) {
        Hatching h;
        h.Run(tall, angle, 10);
        const Lines spans = h.Spans();
        ASSERT_GE(spans.size(), 60u) << angle;
        long long low = 1000, high = 0;
        for (const auto& line : spans) {
            const Span s = Parse(line);
            low = std::min({low, s.y1, s.y2});
            high = std::max({high, s.y1, s.y2});
            // Every span runs across the rectangle at the hatch angle.
            EXPECT_EQ(std::llabs(s.x2 - s.x1) <= 10 && std::llabs(s.y2 - s.y1) <= 11, true) << line;
        }
        EXPECT_LE(low, 15) << angle;
        EXPECT_GE(high, 985) << angle;
    }
    // -45 degrees is 135 degrees.
    Hatching a, b;
    a.Run(tall, -kPi / 4, 10);
    b.Run(tall, 3 * kPi / 4, 10);
    EXPECT_EQ(a.Spans(), b.Spans());
}

TEST(Hatch, TwoDirectionsAndAbsentOnes) {
    Hatching cross;
    cross.Run(kSquare, 0, 10, kPi / 2, 10);
    EXPECT_EQ(cross.Spans().size(), 19u);

    Hatching none;
    EXPECT_EQ(none.Run(kSquare, 0, 0.0, kPi / 2, 1e-7), S_OK);
    EXPECT_TRUE(none.Spans().empty());

    Hatching second;
    second.Run(kSquare, 0, 0.0, 0, 2e-6 + 20); // spacing1 0: only the second direction
    EXPECT_EQ(second.Spans().size(), 4u);
}

TEST(Hatch, BadPointArgumentsAreRefused) {
    Hatching h;
    EXPECT_EQ(h.p.HatchPolygon(h.sc, nullptr, 5, 0, 10, 0, 0), E_INVALIDARG);
    EXPECT_EQ(h.p.HatchPolygon(h.sc, kSquare.data(), 0, 0, 10, 0, 0), E_INVALIDARG);
    EXPECT_EQ(h.p.HatchPolygon(h.sc, kSquare.data(), -3, 0, 10, 0, 0), E_INVALIDARG);
    // Fewer than three edges enclose nothing.
    EXPECT_EQ(h.Run({0, 0, 100, 100, 0, 0}, kPi / 4, 1), S_OK);
    EXPECT_EQ(h.Run({0, 0}, 0, 1), S_OK);
    EXPECT_TRUE(h.Spans().empty());
}

TEST(Hatch, LineCapPerDirection) {
    // 10,000 horizontal lines are drawn (the top one along the edge draws nothing);
    // 10,001 are not drawn at all.
    Hatching at;
    at.Run({0, 0, 10, 0, 10, 100000, 0, 100000, 0, 0}, 0, 10);
    EXPECT_EQ(at.Spans().size(), 9999u);
    Hatching over;
    over.Run({0, 0, 10, 0, 10, 100010, 0, 100010, 0, 0}, 0, 10);
    EXPECT_TRUE(over.Spans().empty());
}

TEST(Hatch, DetailedOutlineWithManyLines) {
    // A circle of 4,000 vertices under 10,000 lines: each line meets two of the edges.
    Poly circle;
    for (int i = 0; i <= 4000; ++i) {
        const double t = 2 * kPi * (i % 4000) / 4000;
        circle.push_back(static_cast<std::int32_t>(std::lround(50000 * std::cos(t))));
        circle.push_back(static_cast<std::int32_t>(std::lround(50000 * std::sin(t))));
    }
    Hatching h;
    h.Run(circle, 0, 10);
    const Lines spans = h.Spans();
    EXPECT_EQ(spans.size(), 9999u);
    const Span middle = Parse(spans[4999]); // y = 0
    EXPECT_EQ(middle.y1, 0);
    EXPECT_NEAR(middle.x1, -50000, 1);
    EXPECT_NEAR(middle.x2, 50000, 1);
}

TEST(Hatch, HostileParametersFinishAtOnce) {
    const double kNaN = std::nan("");
    const double kInf = std::numeric_limits<double>::infinity();
    const Poly huge = {-2147483647, -2147483647, 2147483647, -2147483647, 2147483647,
                       2147483647,  -2147483647, 2147483647, -2147483647, -2147483647};
    Poly zigzag; // 2,001 vertices across a 1,000,000-unit box
    for (int i = 0; i <= 1000; ++i) {
        zigzag.push_back(i * 1000);
        zigzag.push_back(i % 2 ? 1000000 : 0);
    }
    for (int i = 999; i >= 0; --i) {
        zigzag.push_back(i * 1000 + 500);
        zigzag.push_back(-1);
    }
    zigzag.push_back(0);
    zigzag.push_back(0);
    struct Case {
        const char* name;
        const Poly* poly;
        double angle, spacing;
        std::size_t maxSpans;
    } const cases[] = {
        {"spacing under one unit", &kSquare, 0, 0.5, 0},
        {"tiny spacing", &kSquare, kPi / 3, 1e-300, 0},
        {"negative spacing", &kSquare, kPi / 2, -10, 0},
        {"NaN spacing", &kSquare, 0, kNaN, 0},
        {"infinite spacing", &kSquare, 1, kInf, 0},
        {"spacing beyond the plane", &kSquare, 1, 1e12, 0},
        {"NaN angle", &kSquare, kNaN, 10, 0},
        {"infinite angle", &kSquare, -kInf, 10, 0},
        {"half turn is horizontal", &kSquare, kPi, 10, 9},
        {"hair below a half turn", &kSquare, kPi - 1e-9, 10, 9},
        {"many turns", &kSquare, 1e9, 10, 20},
        {"just above horizontal", &kSquare, 2e-6, 10, 11},
        {"nearly vertical", &kSquare, kPi / 2 + 1e-7, 10, 11},
        {"unit spacing over the whole plane", &huge, 0, 1, 0},
        {"45 degrees over the whole plane", &huge, kPi / 4, 3, 0},
        {"steep over the whole plane", &huge, 1e-5, 1e5, 0},
        {"dense zigzag", &zigzag, 0, 100, 0},
    };
    const double begin = dgntest::ThreadCpuSeconds();
    for (const auto& c : cases) {
        Hatching h;
        EXPECT_EQ(h.Run(*c.poly, c.angle, c.spacing), S_OK) << c.name;
        EXPECT_LE(h.Spans().size(), c.maxSpans) << c.name;
        if (c.maxSpans == 9) {
            EXPECT_EQ(h.Spans().size(), 9u) << c.name; // drawn as horizontal lines
        }
    }
    EXPECT_LT(dgntest::ThreadCpuSeconds() - begin, 5.0);
}

TEST(Hatch, EdgeCrossings) {
    struct Case {
        const char* name;
        double e[4]; // edge
        double l[4]; // two points of the line
        bool crosses;
        double x, y;
    } const cases[] = {
        {"through the middle", {0, 0, 10, 20}, {0, 10, 100, 10}, true, 5, 10},
        {"parallel", {0, 0, 10, 0}, {0, 10, 100, 10}, false, 0, 0},
        {"collinear", {0, 10, 50, 10}, {0, 10, 100, 10}, false, 0, 0},
        {"beyond the edge", {0, 0, 10, 5}, {0, 10, 100, 10}, false, 0, 0},
        {"ends on the line, coming from below", {0, 0, 10, 10}, {0, 10, 100, 10}, false, 0, 0},
        {"starts on the line, going up", {10, 10, 0, 20}, {0, 10, 100, 10}, true, 10, 10},
        {"sloped line", {0, 0, 0, 100}, {-10, 0, 10, 20}, true, 0, 10},
    };
    for (const auto& c : cases) {
        double x = -1, y = -1;
        EXPECT_EQ(CDgnParser::IntersectEdgeWithLine(c.e[0], c.e[1], c.e[2], c.e[3], c.l[0], c.l[1],
                                                    c.l[2], c.l[3], &x, &y),
                  c.crosses)
            << c.name;
        if (!c.crosses) continue;
        EXPECT_DOUBLE_EQ(x, c.x) << c.name;
        EXPECT_DOUBLE_EQ(y, c.y) << c.name;
    }
}

TEST(Hatch, SortPointsByXIsStable) {
    CDgnParser p;
    std::int32_t pts[] = {5, 1, 3, 2, 5, 0, -7, 4, 3, 9};
    p.SortPointsByX(pts, 5);
    EXPECT_EQ(std::vector<std::int32_t>(pts, pts + 10),
              (std::vector<std::int32_t>{-7, 4, 3, 2, 3, 9, 5, 1, 5, 0}));
}

TEST(Hatch, HatchLineResultIsNotPassedOn) {
    Hatching h;
    h.cb.failSlot["DrawLine"] = E_FAIL;
    EXPECT_EQ(CDgnParser::DrawHatchLine(h.sc, 1, 2, 3, 4), S_OK);
    EXPECT_EQ(h.Spans(), Lines{"DrawLine 101 1 2 3 4"});
}

} // namespace
