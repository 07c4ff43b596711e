// Clipping in a chain root <- clipping child: segments against the clip polygon, filled 2-D
// polygons against the clip rectangle, the vertex test of other areas, 3-D lines against
// the prism, and what reaches the callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "direct_run.h"
#include "recording_callback.h"
#include "scale_context.h"

namespace {

using dgntest::RecordingCallback;
using Calls = std::vector<std::string>;

// Coordinates are 32-bit because some cases use INT32_MIN and INT32_MAX themselves. As an
// aggregate, a ring can be written as nested braces.
struct Pt {
    std::int32_t x, y;
};

// A closed square ring (0,0)-(100,100) and a U open at the top (notch 100-200 in x, down to
// y = 100), both in the parent's coordinates.
const std::vector<Pt> kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
// A line at y = 200 crosses this ring at x = 0, 100, 200 and 300, so it is inside twice and in the
// notch between. The floor of the notch runs at y = 100 from x = 200 back to x = 100.
const std::vector<Pt> kU = {{0, 0},     {300, 0},   {300, 300}, {200, 300}, {200, 100},
                            {100, 100}, {100, 300}, {0, 300},   {0, 0}};

// A root context with the recording callback and a child clipping to a polygon and its
// bounding rectangle, as a clipped reference attachment has.
struct Clipped {
    // Declaration order matters: members are built top down, and child is given the address of
    // root.
    RecordingCallback cb;
    CDgnScaleContext root{nullptr};
    CDgnScaleContext child{&root};

    // The polygon must fit child.clipPoints, as every point given is copied there. It may repeat
    // its first point at the end or leave the ring open; the tests pass both forms.
    explicit Clipped(const std::vector<Pt>& polygon, bool doubleOutput = false) {
        root.callback = &cb;
        root.SetDoubleOutput(doubleOutput);
        // BeginBlock fills in root.block, the handle that shows up as 101 in the expected calls.
        // The child copies the handle afterwards, and the record of BeginBlock itself is dropped
        // so that a test sees drawing calls only.
        cb.BeginBlock(&root.block, 1, "Master", nullptr);
        cb.ClearCalls();
        child.block = root.block;
        // Starts inverted, so the first point sets all four values. The order is smallest x,
        // smallest y, largest x, largest y; for the U the result is 0, 0, 300, 300.
        std::int32_t rect[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        child.clipPointCount = static_cast<std::int32_t>(polygon.size());
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            child.clipPoints[2 * i] = polygon[i].x;
            child.clipPoints[2 * i + 1] = polygon[i].y;
            rect[0] = std::min(rect[0], polygon[i].x);
            rect[1] = std::min(rect[1], polygon[i].y);
            rect[2] = std::max(rect[2], polygon[i].x);
            rect[3] = std::max(rect[3], polygon[i].y);
        }
        child.SetClipRect(rect);
    }
    // Returns only what this one line produced, so a test can call it repeatedly on the same
    // object. A line that is clipped away completely must still report S_OK, with an empty list.
    Calls Line(Pt a, Pt b) {
        cb.ClearCalls();
        std::int32_t p1[2] = {a.x, a.y}, p2[2] = {b.x, b.y};
        EXPECT_EQ(child.EmitLine2D(child.block, p1, p2), S_OK);
        return cb.Calls();
    }
    // The ring goes in as x, y pairs, closed or not, and the count passed on is in points, not in
    // integers.
    Calls Polygon(std::vector<Pt> ring, HRESULT expected = S_OK) {
        cb.ClearCalls();
        std::vector<std::int32_t> flat;
        for (const Pt& p : ring)
            flat.insert(flat.end(), {p.x, p.y});
        EXPECT_EQ(child.EmitPolygon2D(child.block, flat.data(), static_cast<int>(ring.size())),
                  expected);
        return cb.Calls();
    }
};

// The half-open edges let exactly one of two squares side by side own their common edge: (100, 50)
// is outside this square but would be on the left edge of the next. In the U, the notch point
// (150, 200) has the edges x = 200 and x = 300 to its right, an even number, so it is outside.
TEST(Clip, PointInPolygonEvenOdd) {
    struct Case {
        const std::vector<Pt>* polygon;
        Pt p;
        int inside;
    } const cases[] = {
        {&kSquare, {50, 50}, 1},  {&kSquare, {150, 50}, 0},  {&kSquare, {-1, 50}, 0},
        {&kSquare, {50, 0}, 1},   {&kSquare, {0, 50}, 1},   // lower and left edges are inside
        {&kSquare, {50, 100}, 0}, {&kSquare, {100, 50}, 0}, // upper and right edges are not
        {&kSquare, {0, 0}, 1},    {&kSquare, {100, 100}, 0}, {&kU, {150, 200}, 0},
        {&kU, {150, 50}, 1},      {&kU, {250, 250}, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> flat;
        for (const Pt& p : *c.polygon)
            flat.insert(flat.end(), {p.x, p.y});
        EXPECT_EQ(CDgnScaleContext::IsPointInPolygon(static_cast<int>(c.polygon->size()),
                                                     flat.data(), c.p.x, c.p.y),
                  c.inside)
            << c.p.x << "," << c.p.y;
    }
    // With a count of 0 the null list is accepted, and an empty polygon contains nothing.
    EXPECT_EQ(CDgnScaleContext::IsPointInPolygon(0, nullptr, 0, 0), 0);
}

// Edges follow the same rule as the point test: a piece along the lower or left edge is drawn, one
// along the upper edge is not. In the slanted case y rises by 1 for every 2 in x, so the cuts at x
// = 0 and x = 100 fall at y = 25 and y = 75. A zero-length segment inside still comes out as a
// line. The far ends lie 2^32 - 1 apart, a difference that does not fit 32 bits.
TEST(Clip, SegmentsAgainstASquare) {
    struct Case {
        const char* name;
        Pt a, b;
        Calls calls;
    } const cases[] = {
        {"inside", {10, 10}, {90, 50}, {"DrawLine 101 10 10 90 50"}},
        {"inside, drawn from the smaller x", {90, 50}, {10, 10}, {"DrawLine 101 10 10 90 50"}},
        {"vertical, drawn from the smaller y", {50, 90}, {50, 10}, {"DrawLine 101 50 10 50 90"}},
        {"outside", {200, 0}, {300, 100}, {}},
        {"outside, touching a vertex", {-50, 50}, {50, 150}, {}},
        {"crossing once", {50, 50}, {150, 50}, {"DrawLine 101 50 50 100 50"}},
        {"crossing twice", {-50, 50}, {150, 50}, {"DrawLine 101 0 50 100 50"}},
        {"crossing twice, slanted", {-50, 0}, {150, 100}, {"DrawLine 101 0 25 100 75"}},
        {"entering through a vertex", {-50, -50}, {50, 50}, {"DrawLine 101 0 0 50 50"}},
        {"through two vertices", {150, 150}, {-50, -50}, {"DrawLine 101 0 0 100 100"}},
        {"along the lower edge", {-50, 0}, {150, 0}, {"DrawLine 101 0 0 100 0"}},
        {"along the upper edge", {-50, 100}, {150, 100}, {}},
        {"along part of the left edge", {0, 50}, {0, 150}, {"DrawLine 101 0 50 0 100"}},
        {"a point inside", {30, 30}, {30, 30}, {"DrawLine 101 30 30 30 30"}},
        {"a point outside", {300, 30}, {300, 30}, {}},
        {"far ends", {INT32_MIN, 50}, {INT32_MAX, 50}, {"DrawLine 101 0 50 100 50"}},
    };
    for (const auto& c : cases) {
        Clipped k(kSquare);
        EXPECT_EQ(k.Line(c.a, c.b), c.calls) << c.name;
    }
}

// Cuts pair up along the segment, and each part is kept or dropped on its own, so one segment can
// give several calls. The notch floor is an upper edge of the area below it, so at y = 100 the
// part from x = 100 to 200 is missing while both arms are drawn.
TEST(Clip, SegmentsAgainstConcaveAndCrossedPolygons) {
    // At y = 25 the edges of this ring are met at x = 0, 25, 75 and 100. By the even-odd rule the
    // parts 0 to 25 and 75 to 100 are inside and the middle is not.
    const std::vector<Pt> bowTie = {{0, 0}, {100, 100}, {100, 0}, {0, 100}, {0, 0}};
    const std::vector<Pt> flat = {{0, 0}, {100, 100}, {0, 0}};             // no area
    const std::vector<Pt> open = {{0, 0}, {100, 0}, {100, 100}, {0, 100}}; // closed implicitly
    struct Case {
        const char* name;
        const std::vector<Pt>* polygon;
        Pt a, b;
        Calls calls;
    } const cases[] = {
        {"across both arms",
         &kU,
         {-50, 200},
         {350, 200},
         {"DrawLine 101 0 200 100 200", "DrawLine 101 200 200 300 200"}},
        {"below the notch", &kU, {350, 50}, {-50, 50}, {"DrawLine 101 0 50 300 50"}},
        {"along the notch floor",
         &kU,
         {-50, 100},
         {350, 100},
         {"DrawLine 101 0 100 100 100", "DrawLine 101 200 100 300 100"}},
        {"through both notch corners",
         &kU,
         {0, 0},
         {300, 300},
         {"DrawLine 101 0 0 100 100", "DrawLine 101 200 200 300 300"}},
        {"inside one arm", &kU, {20, 150}, {80, 250}, {"DrawLine 101 20 150 80 250"}},
        {"self-crossing, even-odd",
         &bowTie,
         {-50, 25},
         {150, 25},
         {"DrawLine 101 0 25 25 25", "DrawLine 101 75 25 100 25"}},
        {"across the closing edge", &open, {-50, 50}, {50, 50}, {"DrawLine 101 0 50 50 50"}},
        {"no area, across", &flat, {0, 100}, {100, 0}, {}},
        {"no area, along", &flat, {0, 0}, {100, 100}, {}},
    };
    for (const auto& c : cases) {
        Clipped k(*c.polygon);
        EXPECT_EQ(k.Line(c.a, c.b), c.calls) << c.name;
    }
}

// A sawtooth of 98 teeth closed along its base: 200 points, as many as a clip list gives.
std::vector<Pt> Sawtooth() {
    // Two base points, 197 points from x = 1960 back to 0 and the closing point make 200. Odd
    // steps are the peaks, 98 of them, and going right to left keeps the ring from crossing
    // itself.
    std::vector<Pt> p = {{0, -10}, {1960, -10}};
    for (int i = 196; i >= 0; --i)
        p.push_back({i * 10, i % 2 ? 100 : 0});
    p.push_back(p[0]);
    return p;
}

TEST(Clip, ClipPointCountsOutsideTheUsableRange) {
    const std::vector<Pt> saw = Sawtooth();
    ASSERT_EQ(saw.size(), 200u);
    Clipped full(saw);
    // At y = 50 both flanks of each tooth are cut, the first at x = 5 and x = 15, so 196 cuts pair
    // into 98 pieces.
    EXPECT_EQ(full.Line({-50, 50}, {2000, 50}).size(), 98u); // one piece per tooth

    // Counts of 3 to 201 (200 points read and the one that closes them) clip; any other
    // count leaves nothing inside, so nothing the context clips is drawn.
    for (std::int32_t count : {0, 1, 2, -1, 202, INT32_MAX, INT32_MIN}) {
        // Built with a valid square first, so its points and rectangle remain in place and the
        // count alone decides the outcome.
        Clipped k(kSquare);
        k.child.clipPointCount = count;
        EXPECT_TRUE(k.Line({10, 10}, {20, 20}).empty()) << count;
        EXPECT_TRUE(k.Polygon({{10, 10}, {20, 10}, {20, 20}, {10, 10}}).empty()) << count;
        // These points lie within the square and would be drawn under a valid count. Polygon()
        // cleared the record before them, so the last check covers just the poly-polygon and the
        // single point.
        std::int32_t points[6] = {10, 10, 20, 10, 20, 20};
        const std::int32_t rings[1] = {3};
        EXPECT_EQ(k.child.EmitPolyPolygon2D(k.child.block, points, rings, 1), S_OK);
        std::int32_t one[2] = {10, 10};
        EXPECT_EQ(k.child.EmitPolyline2D(k.child.block, one, 1), S_OK);
        EXPECT_TRUE(k.cb.Calls().empty()) << count;
    }
}

// The segments come out as separate DrawLine calls even though the two pieces meet at (50, 50);
// they are not joined into a polyline again.
TEST(Clip, PolylinesAreCutSegmentBySegment) {
    Clipped k(kSquare);
    std::int32_t path[6] = {-50, 50, 50, 50, 50, 150};
    EXPECT_EQ(k.child.EmitPolyline2D(k.child.block, path, 3), S_OK);
    EXPECT_EQ(k.cb.Calls(), (Calls{"DrawLine 101 0 50 50 50", "DrawLine 101 50 50 50 100"}));

    // A single point is kept whole when it lies inside.
    k.cb.ClearCalls();
    std::int32_t inside[2] = {20, 30}, outside[2] = {200, 30};
    k.child.EmitPolyline2D(k.child.block, inside, 1);
    k.child.EmitPolyline2D(k.child.block, outside, 1);
    // The two single points take different slots: the 2-D one arrives as DrawPoint, the 3-D one as
    // a polyline of one point. Output is in integers here, so z = 5 is not passed on.
    std::int32_t inside3[3] = {20, 30, 5};
    k.child.EmitPolyline3D(k.child.block, inside3, 1);
    EXPECT_EQ(k.cb.Calls(), (Calls{"DrawPoint 101 20 30", "DrawPolyline 101 1 20,30"}));
}

TEST(Clip, FailureOfAPieceComesBack) {
    Clipped k(kU);
    // Set before anything is emitted, so the first of the two pieces across the arms already
    // fails.
    k.cb.failSlot["DrawLine"] = E_ABORT;
    std::int32_t p1[2] = {-50, 200}, p2[2] = {350, 200};
    EXPECT_EQ(k.child.EmitLine2D(k.child.block, p1, p2), E_ABORT);
    k.cb.ClearCalls();
    // The first segment would give two pieces, 0 to 100 and 200 to 300 at y = 200. A count of 1
    // means that the failing call was recorded and the second piece was not tried. The other
    // segment runs at x = 350, outside the U, and could add nothing.
    std::int32_t path[6] = {-50, 200, 350, 200, 350, 50};
    EXPECT_EQ(k.child.EmitPolyline2D(k.child.block, path, 3), E_ABORT);
    EXPECT_EQ(k.cb.Count("DrawLine"), 1u); // nothing is drawn after the failure
}

// The expected rings list the end point of each edge, which is why the inside triangle starts at
// its second vertex and has 3 points instead of 4. In the corner cases the edge from (150, 50) to
// (50, 150) meets the rectangle only at (100, 100), and that corner appears twice: repeated points
// are kept. Leaving out the closing point changes nothing. The sliver has no area, yet it is still
// drawn.
TEST(Clip, FilledPolygonsAgainstTheRectangle) {
    struct Case {
        const char* name;
        std::vector<Pt> ring;
        Calls calls;
    } const cases[] = {
        {"inside",
         {{10, 10}, {90, 10}, {50, 90}, {10, 10}},
         {"DrawPolygon 101 3 90,10 50,90 10,10"}},
        {"outside on one side", {{110, 10}, {190, 10}, {150, 90}, {110, 10}}, {}},
        {"outside, around the corner region", {{150, -50}, {250, 50}, {150, 50}, {150, -50}}, {}},
        {"straddling a corner",
         {{50, 50}, {150, 50}, {50, 150}, {50, 50}},
         {"DrawPolygon 101 5 100,50 100,100 100,100 50,100 50,50"}},
        {"straddling a corner, not closed",
         {{50, 50}, {150, 50}, {50, 150}},
         {"DrawPolygon 101 5 100,50 100,100 100,100 50,100 50,50"}},
        {"around the rectangle",
         {{-50, -50}, {150, -50}, {150, 150}, {-50, 150}, {-50, -50}},
         {"DrawPolygon 101 4 100,0 100,100 0,100 0,0"}},
        {"a sliver that clips to a line",
         {{-50, 50}, {150, 50}, {-50, 50}},
         {"DrawPolygon 101 4 0,50 100,50 100,50 0,50"}},
        {"one point", {{10, 10}}, {}},
    };
    for (const auto& c : cases) {
        Clipped k(kSquare);
        EXPECT_EQ(k.Polygon(c.ring), c.calls) << c.name;
    }
}

TEST(Clip, FilledPolygonsKeepLargeCoordinates) {
    // Vertices inside the rectangle come through exactly, however large.
    Clipped k({{0, 0}, {2000000000, 0}, {2000000000, 2000000000}, {0, 2000000000}, {0, 0}});
    // Single precision would not do here: near 100000000 its steps are 8, so 100000001 and
    // 100000003 would both become 100000000.
    EXPECT_EQ(k.Polygon({{100000001, 100000003},
                         {1999999999, 100000001},
                         {100000001, 1999999997},
                         {100000001, 100000003}}),
              (Calls{"DrawPolygon 101 3 1999999999,100000001 100000001,1999999997 "
                     "100000001,100000003"}));
    // An inverted rectangle holds nothing.
    const std::int32_t inverted[4] = {100, 0, 0, 100};
    // The smallest x, 100, is beyond the largest, 0. The clip polygon still surrounds the
    // triangle, so it is the rectangle that removes it.
    k.child.SetClipRect(inverted);
    EXPECT_TRUE(k.Polygon({{10, 10}, {20, 10}, {20, 20}, {10, 10}}).empty());
}

TEST(Clip, ClipPolygonToRectRoom) {
    // Every edge of a ring around the rectangle's corners gives its most points; the
    // output stays within 3 points per edge.
    CDgnScaleContext sc(nullptr);
    const std::int32_t rect[4] = {0, 0, 100, 100};
    sc.SetClipRect(rect);
    // A closed ring of 5 points, that is 4 edges, with the whole rectangle inside it. The result
    // must therefore name at least the 4 corners of the rectangle.
    const std::int32_t diamond[10] = {50, -100, 200, 50, 50, 200, -100, 50, 50, -100};
    // Room for 12 points, 3 for each of the 4 edges, and one more point as the guard.
    std::int32_t out[2 * 12 + 2];
    out[24] = out[25] = 12345; // a guard past the room of 3 per edge
    const int m = sc.ClipPolygonToRect(5, diamond, out);
    EXPECT_GE(m, 4);
    EXPECT_LE(m, 12);
    EXPECT_EQ(out[24], 12345);
    // A single point has no edge and a null list has no points; both give an empty result instead
    // of an error.
    EXPECT_EQ(sc.ClipPolygonToRect(1, diamond, out), 0);
    EXPECT_EQ(sc.ClipPolygonToRect(5, nullptr, out), 0);
}

TEST(Clip, AreasAreKeptWholeByAVertexInside) {
    Clipped k(kSquare);
    // Two rings, one vertex of the second inside: drawn whole, unclipped.
    std::int32_t two[12] = {200, 200, 300, 200, 300, 300, 50, 50, 400, 50, 400, 400};
    // The rings lie end to end in one array and this list gives the points of each: 3 and 3, which
    // is 12 integers.
    const std::int32_t counts[2] = {3, 3};
    EXPECT_EQ(k.child.EmitPolyPolygon2D(k.child.block, two, counts, 2), S_OK);
    // No vertex inside, though the ring covers the clip region: dropped.
    std::int32_t around[8] = {-50, -50, 150, -50, 150, 150, -50, 150};
    const std::int32_t one[1] = {4};
    EXPECT_EQ(k.child.EmitPolyPolygon2D(k.child.block, around, one, 1), S_OK);
    // Only (50, 50) is inside, which is enough to keep the triangle with its far vertices at x =
    // 400. Polygons in 3-D are not cut at the edges.
    std::int32_t tri3[9] = {50, 50, 7, 400, 50, 7, 400, 400, 7};
    EXPECT_EQ(k.child.EmitPolygon3D(k.child.block, tri3, 3), S_OK);
    std::int32_t out3[9] = {200, 50, 7, 400, 50, 7, 400, 400, 7};
    EXPECT_EQ(k.child.EmitPolygon3D(k.child.block, out3, 3), S_OK);
    // The one vertex inside is the last, (99, 99), so a test of the first vertex alone would lose
    // this area.
    std::int32_t rings3[9] = {400, 400, 1, 500, 400, 1, 99, 99, 1};
    const std::int32_t count3[1] = {3};
    EXPECT_EQ(k.child.EmitPolyPolygon3D(k.child.block, rings3, count3, 1), S_OK);
    // Five areas go in and three come out: the ring around the square and the triangle starting at
    // x = 200 leave no trace, though both returned S_OK.
    EXPECT_EQ(k.cb.Calls(), (Calls{"DrawPolyPolygon 101 2 [200,200 300,200 300,300] "
                                   "[50,50 400,50 400,400]",
                                   "DrawPolygon 101 3 50,50 400,50 400,400",
                                   "DrawPolyPolygon 101 1 [400,400 500,400 99,99]"}));
}

// In the first case z climbs from 0 to 200 while x goes from -50 to 150. The cut at x = 0 is a
// quarter of the way, giving z = 50, and the one at x = 100 three quarters, giving 150. An upright
// line is a single point in x and y, so it is kept or dropped as a whole.
TEST(Clip, ThreeDLinesAgainstThePrism) {
    struct Case {
        const char* name;
        std::int32_t a[3], b[3];
        Calls calls;
    } const cases[] = {
        // The sides cut with an interpolated z; the prism's z range (-10 to 10 here) is
        // not tested.
        {"across the sides", {-50, 50, 0}, {150, 50, 200}, {"DrawLine3D 101 0 50 50 100 50 150"}},
        {"above the range", {10, 10, 500}, {20, 20, 600}, {"DrawLine3D 101 10 10 500 20 20 600"}},
        {"at z = 0", {-50, 50, 0}, {150, 50, 0}, {"DrawLine3D 101 0 50 0 100 50 0"}},
        {"upright, inside", {20, 20, -300}, {20, 20, 300}, {"DrawLine3D 101 20 20 -300 20 20 300"}},
        {"upright, outside", {200, 20, -300}, {200, 20, 300}, {}},
        {"from the smaller x", {150, 50, 200}, {-50, 50, 0}, {"DrawLine3D 101 0 50 50 100 50 150"}},
    };
    for (const auto& c : cases) {
        Clipped k(kSquare, true);
        // The constructor has already set the rectangle with the earlier half depth, so it is set
        // again once the depth has changed.
        k.child.clipHalfDepth = 10;
        k.child.SetClipRect(k.child.clipRect);
        std::int32_t a[3] = {c.a[0], c.a[1], c.a[2]}, b[3] = {c.b[0], c.b[1], c.b[2]};
        EXPECT_EQ(k.child.EmitLine3D(k.child.block, a, b), S_OK);
        EXPECT_EQ(k.cb.Calls(), c.calls) << c.name;
    }
    Clipped k(kSquare); // integer output: x and y of the pieces
    std::int32_t path[9] = {-50, 50, 0, 50, 50, 100, 50, 150, 200};
    EXPECT_EQ(k.child.EmitPolyline3D(k.child.block, path, 3), S_OK);
    EXPECT_EQ(k.cb.Calls(), (Calls{"DrawLine 101 0 50 50 50", "DrawLine 101 50 50 50 100"}));
}

TEST(Clip, ThreeDPiecesAtZeroKeepTheParentsDepth) {
    // The pieces of a 3-D line go on as 3-D lines, also when both ends have z = 0, so the
    // parent's 3-D transform still gives them depth.
    Clipped k(kSquare, true);
    const double tilt[9] = {1, 0, 0, 0, 1, 0, 0, 1, 1}; // z' = y + z
    // The tilt belongs to the root and so acts after the child has cut the line. The piece from
    // (0, 50, 0) to (100, 50, 0) gets z = 50 + 0 = 50 at both ends.
    k.root.SetMatrix(tilt);
    std::int32_t a[3] = {-50, 50, 0}, b[3] = {150, 50, 0};
    EXPECT_EQ(k.child.EmitLine3D(k.child.block, a, b), S_OK);
    EXPECT_EQ(k.cb.Calls(), Calls{"DrawLine3D 101 0 50 50 100 50 50"});
}

TEST(Clip, ChildTransformsBeforeItClips) {
    // The clip polygon is in the parent's units: the child's offset applies first, the
    // root's transform after the clip.
    Clipped k({{1000, 0}, {1100, 0}, {1100, 100}, {1000, 100}, {1000, 0}});
    // The child's offset moves the line to x = 950 to 1150, which is cut to 1000 to 1100; without
    // it the line would miss the clip area. The root then adds 7 to y, so 50 becomes 57. The
    // polygon's 107 is the cut at y = 100 plus 7, which shows that the root's offset comes after
    // the clip.
    k.child.offset[0] = 1000;
    k.root.offset[1] = 7;
    EXPECT_EQ(k.Line({-50, 50}, {150, 50}), Calls{"DrawLine 101 1000 57 1100 57"});
    EXPECT_EQ(k.Polygon({{50, 50}, {150, 50}, {50, 150}, {50, 50}}),
              Calls{"DrawPolygon 101 5 1100,57 1100,107 1100,107 1050,107 1050,57"});
}

TEST(Clip, ElementsThroughAClippingChild) {
    // Here whole elements go through the parser instead of direct Emit calls. The child hangs
    // below the run's own context and draws into the same block.
    dgntest::DirectRun run;
    CDgnScaleContext child(&run.sc);
    child.block = run.sc.block;
    for (std::size_t i = 0; i < kSquare.size(); ++i) {
        child.clipPoints[2 * i] = kSquare[i].x;
        child.clipPoints[2 * i + 1] = kSquare[i].y;
    }
    child.clipPointCount = static_cast<std::int32_t>(kSquare.size());
    const std::int32_t rect[4] = {0, 0, 100, 100};
    child.SetClipRect(rect);
    // Load comes first, because the dispatch reads the element from run.buffer. Passing child in
    // place of run.sc is what sends the element through the clip.
    auto dispatch = [&](const dgntest::Element& element) {
        run.Load(element);
        return run.parser.DispatchElement(child, run.buffer, run.words);
    };
    EXPECT_EQ(dispatch(dgntest::Line2D({-50, 50}, {150, 50})), 0);
    EXPECT_EQ(dispatch(dgntest::LineString2D({{-50, 20}, {50, 20}, {50, -20}})), 0);
    EXPECT_EQ(dispatch(dgntest::Shape2D({{50, 50}, {150, 50}, {50, 150}, {50, 50}})
                           .Linkage(dgntest::FillColorLinkage(3))),
              0);
    EXPECT_EQ(dispatch(dgntest::Shape2D({{200, 0}, {300, 0}, {300, 90}, {200, 0}})
                           .Linkage(dgntest::FillColorLinkage(3))),
              0);
    // The second part of the line string runs down from y = 20 to -20 but is drawn upwards, from
    // the cut at y = 0. The last shape lies outside: its fill colour is still set, but no polygon
    // follows.
    EXPECT_EQ(run.Drawn(), (Calls{"DrawLine 101 0 50 100 50", "DrawLine 101 0 20 50 20",
                                  "DrawLine 101 50 0 50 20", "SetFillColor 101 0x000000FF",
                                  "DrawPolygon 101 5 100,50 100,100 100,100 50,100 50,50",
                                  "SetFillColor 101 0x000000FF"}));
    EXPECT_EQ(run.cb.BracketErrors().size(), 1u); // only the block the run leaves open
}

// Random polygons (self-crossing as they come) and segments: a point of the segment away
// from every edge and piece end is covered by a piece exactly when it lies inside.
bool InsideOracle(const std::vector<Pt>& poly, double x, double y) {
    // Counts the edges met by a ray to the right of the point. The modulo joins the last point to
    // the first, so open rings are closed here too.
    int crossings = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Pt& a = poly[i];
        const Pt& b = poly[(i + 1) % poly.size()];
        // An edge counts only if its ends lie on different sides of y, with an end exactly at y
        // taken as below. A vertex that the ray passes through is thus counted once, and
        // horizontal edges are skipped, so the division that follows cannot be by zero.
        if ((a.y > y) == (b.y > y)) continue;
        // The difference b.y - a.y is taken in 32-bit integers, so the polygon's coordinates must
        // stay small, as the -1000 to 1000 used with it do.
        const double cx = a.x + (y - a.y) * (static_cast<double>(b.x) - a.x) / (b.y - a.y);
        if (cx > x) ++crossings;
    }
    return crossings % 2 == 1;
}

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    // The point is projected onto the line and t limited to 0 to 1, so beyond an end the distance
    // is to that end. A zero-length segment uses t = 0, its first point.
    double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TEST(Clip, RandomSegmentsAgreeWithAnInsideTest) {
    // A fixed seed gives the same polygons on every run, so a failing round can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed](int range) {
        // Unsigned arithmetic wraps around by definition. The lowest bits of such a generator
        // repeat after short cycles, so they are shifted out before the modulo, which gives 0 to
        // range - 1.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    int checked = 0;
    for (int round = 0; round < 60; ++round) {
        std::vector<Pt> poly;
        // From 3 up to DGN_MAX_CLIP_POINTS - 1 points. The ring is left open, so its closing edge
        // is implied.
        const int n = 3 + next(DGN_MAX_CLIP_POINTS - 3);
        for (int i = 0; i < n; ++i)
            poly.push_back({next(2001) - 1000, next(2001) - 1000});
        Clipped k(poly);
        for (int s = 0; s < 10; ++s) {
            // Segments reach to 1500 either way while the polygon ends at 1000, so many start or
            // end outside. Braces evaluate from left to right, which keeps the sequence of random
            // numbers fixed.
            const Pt a = {next(3001) - 1500, next(3001) - 1500};
            const Pt b = {next(3001) - 1500, next(3001) - 1500};
            const Calls calls = k.Line(a, b);
            // With one crossing for each of the n edges, a segment falls into n + 1 parts at most.
            ASSERT_LE(calls.size(), static_cast<std::size_t>(n + 1));
            std::vector<std::array<double, 4>> pieces;
            for (const std::string& call : calls) {
                std::array<double, 4> p{};
                ASSERT_EQ(std::sscanf(call.c_str(), "DrawLine 101 %lf %lf %lf %lf", &p[0], &p[1],
                                      &p[2], &p[3]),
                          4);
                pieces.push_back(p);
            }
            for (int j = 1; j < 50; ++j) {
                const double t = j / 50.0;
                const double x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
                double nearest = 1e300;
                for (std::size_t e = 0; e < poly.size(); ++e) {
                    const Pt& p = poly[e];
                    const Pt& q = poly[(e + 1) % poly.size()];
                    nearest = std::min(nearest, DistanceToSegment(x, y, p.x, p.y, q.x, q.y));
                }
                bool covered = false;
                for (const auto& p : pieces) {
                    nearest = std::min(
                        {nearest, std::hypot(x - p[0], y - p[1]), std::hypot(x - p[2], y - p[3])});
                    // Pieces end on whole units, so a piece may run slightly beside the true
                    // segment; 2 units of tolerance absorb that.
                    covered = covered || DistanceToSegment(x, y, p[0], p[1], p[2], p[3]) < 2.0;
                }
                // This limit must stay above the tolerance of 2: a sample 1 unit past the end of a
                // piece would otherwise count as covered although it lies outside.
                if (nearest < 3.0) continue;
                ++checked;
                EXPECT_EQ(covered, InsideOracle(poly, x, y))
                    << "round " << round << " segment " << s << " t " << t;
            }
        }
    }
    // There are 60 * 10 * 49 = 29400 samples in all. The lower bound keeps the test from passing
    // merely because nearly every sample was skipped.
    EXPECT_GT(checked, 20000); // most samples lie clear of the boundary
}

TEST(Clip, RandomSegmentsOverTheWholeRange) {
    // Coordinates anywhere in the 32-bit range: pieces stay few and on the segment.
    std::uint32_t seed = 777;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // The whole 32-bit word is used, so negative values and values near both limits occur.
        return static_cast<std::int32_t>(seed);
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<Pt> poly;
        // The value is made unsigned before the modulo, since a negative one would leave a
        // negative remainder. The result is 3 to 200 points.
        const int n = 3 + static_cast<int>(static_cast<std::uint32_t>(next()) % 198u);
        for (int i = 0; i < n; ++i)
            poly.push_back({next(), next()});
        // With double output the pieces of a 2-D line arrive as DrawLine3D, hence the six numbers
        // read below.
        Clipped k(poly, true);
        for (int s = 0; s < 20; ++s) {
            const Pt a = {next(), next()}, b = {next(), next()};
            const Calls calls = k.Line(a, b);
            ASSERT_LE(calls.size(), static_cast<std::size_t>(n + 1));
            // Subtracting 1.0 makes this a double calculation, so it cannot overflow at INT32_MIN.
            // The extra unit on each side allows for rounding.
            const double lo = std::min(a.x, b.x) - 1.0, hi = std::max(a.x, b.x) + 1.0;
            for (const std::string& call : calls) {
                double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
                ASSERT_EQ(std::sscanf(call.c_str(), "DrawLine3D 101 %lf %lf %lf %lf %lf %lf", &x1,
                                      &y1, &z1, &x2, &y2, &z2),
                          6);
                // Besides staying within the segment's range of x, each piece must run from the
                // smaller x to the larger, whichever way the segment was given.
                EXPECT_TRUE(x1 >= lo && x1 <= hi && x2 >= lo && x2 <= hi && x1 <= x2) << call;
            }
        }
    }
}

} // namespace
