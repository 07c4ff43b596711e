/*
 * Builds and combines 3x3 matrices and answers crossing questions in the plane, writing results
 * through out parameters or returning them. The inverse divides by the determinant computed here,
 * and a zero quaternion falls back to the identity. The two crossing tests differ at the ends:
 * segment against segment counts a shared end point, line against segment does not. Comparisons
 * are exact except in the angle test, which has a tolerance.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>

#include "dgn/dgn_units.h"

void QuaternionToMatrix(const std::int32_t q[4], double out[9]) {
    const double w = static_cast<float>(q[0]);
    const double x = static_cast<float>(q[1]);
    const double y = static_cast<float>(q[2]);
    const double z = static_cast<float>(q[3]);
    const double n = x * x + y * y + z * z + w * w;
    if (n == 0.0) {
        MatrixIdentity3(out);
        return;
    }
    // Dividing by the squared length here cancels any scale of q, so no square root is needed.
    // With q = (1, 0, 0, 1), n is 2 and s is 1, and MatrixTransform3 then takes (1, 0, 0) to (0,
    // -1, 0).
    const double s = 2.0 / n;
    const double xs = x * s, ys = y * s, zs = z * s;
    const double wx = w * xs, wy = w * ys, wz = w * zs;
    const double xx = x * xs, xy = x * ys, xz = x * zs;
    const double yy = y * ys, yz = y * zs, zz = z * zs;
    out[0] = 1.0 - (yy + zz);
    out[1] = xy + wz;
    out[2] = xz - wy;
    out[3] = xy - wz;
    out[4] = 1.0 - (xx + zz);
    out[5] = yz + wx;
    out[6] = xz + wy;
    out[7] = yz - wx;
    out[8] = 1.0 - (xx + yy);
}

void MatrixMultiply3(const double a[9], const double b[9], double out[9]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[3 * r + c] = a[3 * r] * b[c] + a[3 * r + 1] * b[3 + c] + a[3 * r + 2] * b[6 + c];
}

void MatrixIdentity3(double out[9]) {
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(identity, identity + 9, out);
}

void MatrixIdentity2(double out[4]) {
    out[0] = 1.0;
    out[1] = 0.0;
    out[2] = 0.0;
    out[3] = 1.0;
}

double MatrixDeterminant3(const double m[9]) {
    return m[0] * m[4] * m[8] + m[3] * m[7] * m[2] + m[6] * m[1] * m[5] - m[6] * m[4] * m[2] -
           m[3] * m[1] * m[8] - m[0] * m[7] * m[5];
}

// The transposed cofactors times 1/determinant. Entries of m are still read after out[0] is
// written, so out must not share storage with m.
void MatrixInverse3(double out[9], const double m[9]) {
    const double k = 1.0 / MatrixDeterminant3(m);
    out[0] = (m[4] * m[8] - m[7] * m[5]) * k;
    out[1] = (m[7] * m[2] - m[1] * m[8]) * k;
    out[2] = (m[1] * m[5] - m[4] * m[2]) * k;
    out[3] = (m[5] * m[6] - m[8] * m[3]) * k;
    out[4] = (m[8] * m[0] - m[2] * m[6]) * k;
    out[5] = (m[2] * m[3] - m[5] * m[0]) * k;
    out[6] = (m[3] * m[7] - m[6] * m[4]) * k;
    out[7] = (m[6] * m[1] - m[0] * m[7]) * k;
    out[8] = (m[0] * m[4] - m[3] * m[1]) * k;
}

bool IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4, double* outX, double* outY) {
    if (std::min(x3, x4) > std::max(x1, x2) || std::min(x1, x2) > std::max(x3, x4) ||
        std::min(y3, y4) > std::max(y1, y2) || std::min(y1, y2) > std::max(y3, y4))
        return false;
    const double ua_num = (x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3);
    const double ub_num = (x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3);
    double d = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
    // Both numerators are tested because a segment shrunk to a point makes one of them 0 wherever
    // it lies.
    if (d == 0.0) {
        // Parallel: only collinear segments meet (at the first segment's start).
        if (ua_num != 0.0 || ub_num != 0.0) return false;
        // Both numerators are 0 here, so any non-zero divisor gives ua = ub = 0.
        d = 1.0;
    }
    const double ua = ua_num / d;
    // Written as a negated range so that a NaN is rejected too.
    if (!(ua >= 0.0 && ua <= 1.0)) return false;
    const double ub = ub_num / d;
    if (!(ub >= 0.0 && ub <= 1.0)) return false;
    *outX = x1 + ua * (x2 - x1);
    *outY = y1 + ua * (y2 - y1);
    return true;
}

namespace {
bool StrictlyBetween(double v, double a, double b) {
    return (v > a && b > v) || (a > v && v > b);
}
} // namespace

int LineCrossesSegment(const double a[2], const double b[2], const double c[2], const double d[2]) {
    if (c[0] == d[0]) return StrictlyBetween(c[0], a[0], b[0]) ? 1 : 0;
    const double m = (c[1] - d[1]) / (c[0] - d[0]);
    if (m == 0.0) return StrictlyBetween(c[1], a[1], b[1]) ? 1 : 0;
    // The general formula would give x = a.x here, which is never strictly between equal ends, so
    // y is compared instead.
    if (a[0] == b[0]) {
        // A vertical segment: the sloped line crosses it where it passes x = a.x.
        const double y = c[1] + m * (a[0] - c[0]);
        return StrictlyBetween(y, a[1], b[1]) ? 1 : 0;
    }
    const double den = (b[1] - a[1]) - m * (b[0] - a[0]);
    if (den == 0.0) return 0; // parallel to the segment: no crossing
    // For a = (0, 0), b = (4, 0), c = (1, -1), d = (2, 1): m = 2, den = -8, x = -12 / -8 = 1.5, a
    // crossing.
    const double x =
        ((b[1] - a[1]) * a[0] - a[1] * (b[0] - a[0]) + (c[1] - c[0] * m) * (b[0] - a[0])) / den;
    return StrictlyBetween(x, a[0], b[0]) ? 1 : 0;
}

bool IsVerticalAngle(double angle) {
    const double pi = DGN_PI;
    double whole;
    const double f = std::fabs(std::modf((angle - pi / 2.0) / pi, &whole));
    // An angle just under 270 degrees leaves a fraction near 1, not 0, hence the second test.
    return f < 1e-6 || std::fabs(1.0 - f) < 1e-6;
}
