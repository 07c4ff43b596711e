// The geometry helpers on their edge cases.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The first component is the scalar part. Length does not matter, since {1, 0, 0, 1} is not of
// unit length yet must give a clean quarter turn about z, and the all-zero quaternion gives the
// identity. That quarter turn has +1 at m[1] and -1 at m[3], which fixes the sign convention of
// the matrix.
TEST(Geometry, QuaternionToMatrix) {
    struct Case {
        std::int32_t q[4];
        double m[9];
    } const cases[] = {
        {{0, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {{2147483647, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {{0, 0, 0, 2147483647}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
        {{1, 0, 0, 1}, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
        {{-2147483647 - 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}}, // components are signed
    };
    for (const auto& c : cases) {
        double m[9];
        QuaternionToMatrix(c.q, m);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(m[i], c.m[i], 1e-12) << i;
    }
}

TEST(Geometry, MatrixOperations) {
    const double a[9] = {1, 2, 3, 0, 1, 4, 5, 6, 0};
    double inv[9], product[9], id[9];
    // Along the first row: 1 * (0 - 24) - 2 * (0 - 20) + 3 * (0 - 5) = -24 + 40 - 15 = 1.
    EXPECT_DOUBLE_EQ(MatrixDeterminant3(a), 1.0);
    MatrixInverse3(inv, a);
    // The result goes last here, while MatrixInverse3 takes it first.
    MatrixMultiply3(a, inv, product);
    MatrixIdentity3(id);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(product[i], id[i], 1e-12);

    double v[3] = {1, 1, 1};
    // The vector is overwritten in place. With all ones, each result is a row sum: 1+2+3, 0+1+4
    // and 5+6+0.
    MatrixTransform3(a, v);
    EXPECT_EQ(v[0], 6);
    EXPECT_EQ(v[1], 5);
    EXPECT_EQ(v[2], 11);
    double m2[4], w[2] = {3, 4};
    MatrixIdentity2(m2);
    // Index 1 is row 0, column 1, so x becomes 3 + 2 * 4 = 11 and y stays 4; a column-first layout
    // would change y instead.
    m2[1] = 2;
    MatrixTransform2(m2, w);
    EXPECT_EQ(w[0], 11);
    EXPECT_EQ(w[1], 4);

    // Row 1 is twice row 0, so the determinant is 0. inv still holds the finite inverse from
    // above, so the check also shows that it was overwritten.
    const double singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
    MatrixInverse3(inv, singular);
    EXPECT_FALSE(std::isfinite(inv[0]));
}

TEST(Geometry, IntersectSegments) {
    struct Case {
        double s[8];
        bool meets;
        double x, y;
    } const cases[] = {
        {{0, 0, 10, 10, 0, 10, 10, 0}, true, 5, 5},
        {{0, 0, 10, 0, 10, 0, 10, 5}, true, 10, 0},   // at an end (parameter 1)
        {{0, 0, 10, 0, 0, -5, 0, 5}, true, 0, 0},     // at a start (parameter 0)
        {{0, 0, 10, 0, 2, 0, 15, 0}, true, 0, 0},     // collinear: the first start
        {{0, 0, 10, 0, 0, 1, 10, 1}, false, 0, 0},    // parallel, boxes apart
        {{0, 0, 10, 10, 1, 0, 11, 10}, false, 0, 0},  // parallel, boxes overlap
        {{0, 0, 10, 10, 20, 0, 30, 10}, false, 0, 0}, // boxes apart
        {{0, 0, 10, 10, 0, 10, 4, 6}, false, 0, 0},   // the lines meet beyond the second
    };
    for (const auto& c : cases) {
        // No case expects -1, so a meeting that leaves the outputs unwritten fails.
        double x = -1, y = -1;
        const bool meets = IntersectSegments(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6],
                                             c.s[7], &x, &y);
        EXPECT_EQ(meets, c.meets) << c.s[4] << "," << c.s[5];
        // Without a meeting the point is not checked, and the zeros in those rows are only
        // fillers.
        if (c.meets) {
            EXPECT_DOUBLE_EQ(x, c.x);
            EXPECT_DOUBLE_EQ(y, c.y);
        }
    }
}

// The segment runs from a to b, and c and d are two points of the line. In the fifth case the line
// x + y = 20 reaches the segment only at its end (10, 10), which does not count as crossing.
TEST(Geometry, LineCrossesSegment) {
    struct Case {
        double a[2], b[2], c[2], d[2];
        int crosses;
    } const cases[] = {
        {{0, 0}, {10, 0}, {5, -1}, {5, 1}, 1},   // vertical line
        {{0, 0}, {10, 0}, {0, -1}, {0, 1}, 0},   // through an end: not strictly between
        {{0, -5}, {0, 5}, {-1, 2}, {1, 2}, 1},   // horizontal line
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1}, // sloped across
        {{0, 0}, {10, 10}, {20, 0}, {30, -10}, 0},
        {{0, -5}, {0, 5}, {-1, -1}, {1, 1}, 1}, // vertical segment, sloped line through it
        {{0, -5}, {0, 5}, {-1, 9}, {1, 11}, 0}, // vertical segment, sloped line above it
        {{-5, -5}, {5, 5}, {0, 1}, {1, 2}, 0},  // parallel sloped line
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineCrossesSegment(c.a, c.b, c.c, c.d), c.crosses)
            << c.a[0] << "," << c.a[1] << " line " << c.c[0] << "," << c.c[1];
}

// Angles are in radians, of either sign and beyond a full turn. The multiples of kPi are rounded,
// so the test needs some tolerance, but one below 1e-3.
TEST(Geometry, IsVerticalAngle) {
    struct Case {
        double angle;
        bool vertical;
    } const cases[] = {{kPi / 2, true}, {-kPi / 2, true},        {3 * kPi / 2, true}, {0, false},
                       {kPi, false},    {kPi / 2 + 1e-3, false}, {5 * kPi / 2, true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsVerticalAngle(c.angle), c.vertical) << c.angle;
}

} // namespace
