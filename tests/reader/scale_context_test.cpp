// Scale contexts: the transform, the routing of every emitter to the callback in integer
// and double output, native curves, the text bracket and chains of contexts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "recording_callback.h"
#include "scale_context.h"

namespace {

using dgntest::RecordingCallback;

// A recording callback and a parentless context wired together, which most tests start from. The
// constructor leaves block 101 open on purpose: the emitters then draw inside a bracket, and a
// test that asks for bracket errors must expect exactly one.
struct Root {
    RecordingCallback cb;
    CDgnScaleContext sc{nullptr};
    explicit Root(bool doubleOutput = false) {
        sc.callback = &cb;
        sc.block = 7;
        sc.SetDoubleOutput(doubleOutput);
        DgnHandle b = 0;
        cb.BeginBlock(&b, 1, "Master", nullptr); // block 101 opens the bracket checker
        // Drops the BeginBlock just recorded, so that a test compares only what its own emitter
        // calls produced. The handle stays valid, which is why the expected strings carry 101 and
        // not the 7 set earlier.
        cb.ClearCalls();
        sc.block = b;
    }
};

TEST(ScaleContext, TransformTruncatesTowardZero) {
    struct Case {
        std::int32_t origin, offset;
        double scale;
        std::int32_t in, out;
    } const cases[] = {
        {100, 5, 2.0, 101, 7},
        {100, 0, 0.4, 103, 1},
        {100, 0, 0.4, 97, -1},
        {0, 0, 1.0, INT32_MIN, INT32_MIN},
        {-2147483647, 0, 1.0, 2147483647, INT32_MIN},
        {0, 2147483647, 1.0, 1, INT32_MIN}, // the sum leaves the 32-bit range
    };
    // The first case gives (101 - 100) * 2 + 5 = 7, so the offset is added after scaling; added
    // before, it would give 12. For 97 the product is -1.2 and the result -1, where rounding down
    // would give -2. Results that do not fit 32 bits, such as 1 + 2147483647, come out as
    // INT32_MIN in place of wrapping or clamping to the nearer limit.
    for (const auto& c : cases) {
        CDgnScaleContext sc(nullptr);
        sc.origin[0] = c.origin;
        sc.offset[0] = c.offset;
        sc.scale = c.scale;
        std::int32_t x = c.in, y = 0, z = 0;
        sc.TransformPoint3D(x, y, z);
        EXPECT_EQ(x, c.out) << c.in;
        std::int32_t x2 = c.in, y2 = 0;
        sc.TransformPoint2D(x2, y2);
        EXPECT_EQ(x2, c.out) << c.in;
    }
}

TEST(ScaleContext, RotationUsesTheUpperLeftInTwoD) {
    CDgnScaleContext sc(nullptr);
    // Matrices are row-major and multiply a column vector: (10, 0) gives x = 0 * 10 - 1 * 0 = 0
    // and y = 1 * 10 = 10. Read by columns, y would be -10.
    const double quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    sc.SetMatrix(quarter);
    std::int32_t x = 10, y = 0;
    sc.TransformPoint2D(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 10);
    std::int32_t px = 0, py = 0, pz = 5;
    // The third value of the first row carries z into x: 1 * 0 + 0 * 0 + 1 * 5 = 5. The 2D
    // transform has no z to feed it, so this term only shows through TransformPoint3D.
    const double tilt[9] = {1, 0, 1, 0, 1, 0, 0, 0, 1};
    sc.SetMatrix(tilt);
    sc.TransformPoint3D(px, py, pz);
    EXPECT_EQ(px, 5);
}

TEST(ScaleContext, IdentityNeedsTheWholeMatrix) {
    struct Case {
        double m[9];
        int identity;
    } const cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 1},
        {{1, 0, 0, 0, 1, 0, 0, 0, -1}, 0},
        {{1, 0.5, 0, 0, 1, 0, 0, 0, 1}, 0}, // a shear keeps the diagonal
        {{1, 0, 0, 0, 1, 0, 0, 1e-9, 1}, 0},
    };
    // The comparison covers all nine values and has no tolerance: a lone 1e-9 off the diagonal
    // clears the flag, and so does a z flip that would not move a 2D point.
    for (const auto& c : cases) {
        CDgnScaleContext sc(nullptr);
        sc.SetMatrix(c.m);
        EXPECT_EQ(sc.isIdentity, c.identity);
    }
    // One context gets both matrices in turn. Since the flag stays 0 after the second, code that
    // needs isIdentity to be 1 has to start from a context that never held another matrix.
    CDgnScaleContext sc(nullptr);
    const double flip[9] = {1, 0, 0, 0, 1, 0, 0, 0, -1};
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    sc.SetMatrix(flip);
    sc.SetMatrix(identity);
    EXPECT_EQ(sc.isIdentity, 0); // never set back
}

TEST(ScaleContext, RootRoutingIntegerAndDouble) {
    struct Case {
        bool doubleOutput;
        std::vector<std::string> calls;
    } const cases[] = {
        {false,
         {"DrawLine 101 1 2 3 4", "DrawPoint 101 5 6", "DrawPolyline 101 2 1,2 3,4",
          "DrawPolygon 101 3 0,0 9,0 9,9", "DrawPolyPolygon 101 2 [0,0 9,0 9,9] [1,1 2,2 3,1]",
          "DrawLine 101 1 2 4 5", "DrawPolyline 101 1 1,2", "DrawPolygon 101 3 0,0 9,0 9,9",
          "DrawPolyPolygon 101 1 [0,0 9,0 9,9]"}},
        {true,
         {"DrawLine3D 101 1 2 0 3 4 0", "DrawPolyline3D 101 1 5,6,0",
          "DrawPolyline3D 101 2 1,2,0 3,4,0", "DrawPolygon3D 101 3 0,0,0 9,0,0 9,9,0",
          "DrawPolyPolygon3D 101 2 [0,0,0 9,0,0 9,9,0] [1,1,0 2,2,0 3,1,0]",
          "DrawLine3D 101 1 2 3 4 5 6", "DrawPolyline3D 101 1 1,2,3",
          "DrawPolygon3D 101 3 0,0,1 9,0,1 9,9,1", "DrawPolyPolygon3D 101 1 [0,0,1 9,0,1 9,9,1]"}},
    };
    // Both outputs get the same calls. Integer output drops z from the 3D emitters, so (1, 2, 3)
    // to (4, 5, 6) is drawn as 1 2 4 5; double output sends 2D points to the 3D slots with z = 0.
    // A single 2D point becomes DrawPoint in integer output only; a single 3D point stays a
    // polyline of one.
    for (const auto& c : cases) {
        Root r(c.doubleOutput);
        CDgnScaleContext& sc = r.sc;
        // The emitters write transformed coordinates back into the arrays they are given, so the
        // points are not const and each case builds its own.
        std::int32_t a[2] = {1, 2}, b[2] = {3, 4};
        EXPECT_EQ(sc.EmitLine2D(sc.block, a, b), S_OK);
        std::int32_t one[2] = {5, 6};
        sc.EmitPolyline2D(sc.block, one, 1);
        std::int32_t two[4] = {1, 2, 3, 4};
        sc.EmitPolyline2D(sc.block, two, 2);
        std::int32_t tri[6] = {0, 0, 9, 0, 9, 9};
        sc.EmitPolygon2D(sc.block, tri, 3);
        // Rings lie end to end in one flat array and the counts split it: 3 + 3 points of two
        // values each make the twelve numbers.
        std::int32_t rings[12] = {0, 0, 9, 0, 9, 9, 1, 1, 2, 2, 3, 1};
        const std::int32_t counts[2] = {3, 3};
        sc.EmitPolyPolygon2D(sc.block, rings, counts, 2);
        std::int32_t a3[3] = {1, 2, 3}, b3[3] = {4, 5, 6};
        sc.EmitLine3D(sc.block, a3, b3);
        std::int32_t one3[3] = {1, 2, 3};
        sc.EmitPolyline3D(sc.block, one3, 1);
        std::int32_t tri3[9] = {0, 0, 1, 9, 0, 1, 9, 9, 1};
        sc.EmitPolygon3D(sc.block, tri3, 3);
        std::int32_t ring3[9] = {0, 0, 1, 9, 0, 1, 9, 9, 1};
        const std::int32_t count3[1] = {3};
        sc.EmitPolyPolygon3D(sc.block, ring3, count3, 1);
        EXPECT_EQ(r.cb.Calls(), c.calls);
        EXPECT_TRUE(r.cb.BracketErrors().size() == 1); // only the block this test left open
    }
}

TEST(ScaleContext, BadCountsDrawNothing) {
    Root r;
    std::int32_t pts[6] = {0, 0, 1, 1, 2, 2};
    // The first ring is valid and the second is not. The whole call must draw nothing, so counts
    // have to be checked before any ring is sent.
    const std::int32_t negative[2] = {3, -1};
    // The two counts add up to 4294967294, more than a 32-bit integer holds. A wrapped sum could
    // pass for a small count and let the emitter run past the three points here.
    const std::int32_t huge[2] = {INT32_MAX, INT32_MAX};
    const std::int32_t zero[1] = {0};
    EXPECT_EQ(r.sc.EmitPolyline2D(r.sc.block, pts, 0), S_OK);
    EXPECT_EQ(r.sc.EmitPolyline2D(r.sc.block, pts, -5), S_OK);
    EXPECT_EQ(r.sc.EmitPolygon2D(r.sc.block, pts, -1), S_OK);
    EXPECT_EQ(r.sc.EmitPolyline3D(r.sc.block, pts, 0), S_OK);
    EXPECT_EQ(r.sc.EmitPolygon3D(r.sc.block, pts, 0), S_OK);
    EXPECT_EQ(r.sc.EmitPolyPolygon2D(r.sc.block, pts, negative, 2), S_OK);
    EXPECT_EQ(r.sc.EmitPolyPolygon2D(r.sc.block, pts, huge, 2), S_OK);
    EXPECT_EQ(r.sc.EmitPolyPolygon2D(r.sc.block, pts, zero, 1), S_OK);
    EXPECT_EQ(r.sc.EmitPolyPolygon2D(r.sc.block, pts, zero, -3), S_OK);
    EXPECT_EQ(r.sc.EmitPolyPolygon3D(r.sc.block, pts, negative, 2), S_OK);
    EXPECT_TRUE(r.cb.Calls().empty());
}

TEST(ScaleContext, CallbackResultsComeBack) {
    Root r;
    // Makes the named callback slot answer E_ABORT, to show that the emitter hands the host's
    // result back and does not replace it with S_OK.
    r.cb.failSlot["DrawPolyline"] = E_ABORT;
    std::int32_t two[4] = {1, 2, 3, 4};
    EXPECT_EQ(r.sc.EmitPolyline2D(r.sc.block, two, 2), E_ABORT);
}

TEST(ScaleContext, NativeCurves) {
    Root r;
    const std::int32_t centre[2] = {10, 20};
    // Radii are truncated to integers on the way out, 5.9 to 5 and 3.2 to 3, while the angles pass
    // through as doubles.
    EXPECT_EQ(r.sc.EmitArc2D(r.sc.block, centre, 5.9, 3.2, 0.5, 1.0, 0.25), S_OK);
    EXPECT_EQ(r.sc.EmitEllipse2D(r.sc.block, centre, 5.9, 3.2, 0.25, true), S_OK);
    EXPECT_EQ(r.cb.Calls(), (std::vector<std::string>{"DrawArc 101 10 20 5 3 0.5 1 0.25",
                                                      "DrawEllipse 101 10 20 5 3 0.25 1"}));

    // Native curves are refused with E_FAIL, and nothing is sent, in three situations: double
    // output, a matrix other than the identity, even one that only flips z, and a context with a
    // parent. A caller must therefore check the result before it counts the curve as drawn.
    Root doubled(true);
    EXPECT_EQ(doubled.sc.EmitArc2D(doubled.sc.block, centre, 5, 3, 0, 1, 0), E_FAIL);
    Root rotated;
    const double flip[9] = {1, 0, 0, 0, 1, 0, 0, 0, -1};
    rotated.sc.SetMatrix(flip);
    EXPECT_EQ(rotated.sc.EmitEllipse2D(rotated.sc.block, centre, 5, 3, 0, false), E_FAIL);
    CDgnScaleContext child(&r.sc); // an unrotated reference model
    EXPECT_EQ(child.EmitArc2D(r.sc.block, centre, 5, 3, 0, 1, 0), E_FAIL);
    EXPECT_TRUE(doubled.cb.Calls().empty());
    EXPECT_TRUE(rotated.cb.Calls().empty());
}

TEST(ScaleContext, ChainTransformsInnermostFirst) {
    Root r;
    r.sc.offset[0] = 1000; // root: + (1000, 0)
    CDgnScaleContext middle(&r.sc);
    middle.scale = 10.0; // middle: x 10
    CDgnScaleContext inner(&middle);
    inner.origin[0] = 5; // inner: - (5, 0)
    std::int32_t a[2] = {7, 1}, b[2] = {5, 0};
    // Point a goes 7 - 5 = 2, then 2 * 10 = 20, then 20 + 1000 = 1020. Taken from the root inwards
    // it would be (7 + 1000) * 10 - 5 = 10065.
    EXPECT_EQ(inner.EmitLine2D(r.sc.block, a, b), S_OK);
    EXPECT_EQ(r.cb.Calls(), std::vector<std::string>{"DrawLine 101 1020 10 1000 0"});
    // The caller's points hold root coordinates afterwards.
    EXPECT_EQ(a[0], 1020);
}

TEST(ScaleContext, TextBracketGoesToTheRootUntransformed) {
    Root r;
    r.sc.scale = 3.0;
    CDgnScaleContext child(&r.sc);
    child.scale = 100.0;
    // Text values skip the chain: 12 arrives as 12, although the two scales together would make it
    // 3600. Callers have to scale text sizes themselves before they open the bracket.
    EXPECT_EQ(child.BeginText(r.sc.block, "AB", 0.0, 12, 0), S_OK);
    EXPECT_EQ(child.EndText(r.sc.block, "AB"), S_OK);
    EXPECT_EQ(r.cb.Calls(),
              (std::vector<std::string>{"BeginText 101 \"AB\" 0 12 0", "EndText 101 \"AB\""}));
    CDgnScaleContext orphan(nullptr); // a root without a callback
    // With no callback to reach, the bracket call does nothing and still reports success.
    EXPECT_EQ(orphan.BeginText(0, "x", 0, 1, 0), S_OK);
}

TEST(ScaleContext, ClipRectSetsTheDepthRange) {
    CDgnScaleContext sc(nullptr);
    sc.offset[2] = 100;
    // The depth range is the z offset plus and minus this value: 100 - 30 = 70 and 100 + 30 = 130.
    // The offset has to be set before SetClipRect, which works the range out when it is called.
    sc.clipHalfDepth = 30;
    const std::int32_t rect[4] = {0, 0, 10, 10};
    sc.SetClipRect(rect);
    EXPECT_EQ(sc.clipOn, 1);
    EXPECT_EQ(sc.clipZLow, 70);
    EXPECT_EQ(sc.clipZHigh, 130);
    // A null rectangle turns clipping off again.
    sc.SetClipRect(nullptr);
    EXPECT_EQ(sc.clipOn, 0);
}

} // namespace
