// Small linear algebra and plane geometry shared by the decoders and the dimension
// renderer. Matrices are row-major doubles (3x3: m0 m1 m2 is the first row; 2x2: m0 m1 /
// m2 m3). Nothing here keeps state or allocates.
#pragma once

#include <cstdint>

// The rotation matrix of a DGN quaternion stored w, x, y, z; need not be unit length.
void QuaternionToMatrix(const std::int32_t q[4], double out[9]);
// out = a . b; out must not share storage with a or b.
void MatrixMultiply3(const double a[9], const double b[9], double out[9]);
void MatrixIdentity3(double out[9]);
void MatrixIdentity2(double out[4]);
// Inline: the text and arc strokers transform every point they make.
inline void MatrixTransform3(const double m[9], double v[3]) {
    const double x = v[0], y = v[1], z = v[2];
    v[0] = m[0] * x + m[1] * y + m[2] * z;
    v[1] = m[3] * x + m[4] * y + m[5] * z;
    v[2] = m[6] * x + m[7] * y + m[8] * z;
}
inline void MatrixTransform2(const double m[4], double v[2]) {
    const double x = v[0], y = v[1];
    v[0] = m[0] * x + m[1] * y;
    v[1] = m[2] * x + m[3] * y;
}
double MatrixDeterminant3(const double m[9]);
// No test for a singular matrix: its inverse has non-finite entries.
void MatrixInverse3(double out[9], const double m[9]);
// True with the crossing point (on the first segment) when the two segments meet.
bool IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4, double* outX, double* outY);
// 1 when the line through c and d crosses the segment a-b strictly between its ends.
int LineCrossesSegment(const double a[2], const double b[2], const double c[2], const double d[2]);
// True when the angle (radians) is 90 degrees modulo 180 degrees, within 1e-6 half-turns.
bool IsVerticalAngle(double angle);
