// The geometry the dimension kind drawers share: the dimension axis, the readable text
// direction, and the witness-line construction of one dimension between two points.
#pragma once

#include "dgn/dgn_units.h"
#include "dimension_element.h"

namespace dimgeom {

constexpr double kPi = DGN_PI;
constexpr double kHalfPi = DGN_PI / 2;
constexpr double kThreeHalfPi = 3 * DGN_PI / 2;
constexpr double kTwoPi = DGN_TWO_PI;

// The dimension's rotation matrix M (row-major): the quaternion w, x, y, z of a 3-D model,
// or in a 2-D model the rotation r0..r3 in the upper left (m0, m1, m3, m4), each divided by
// 2^31 - 1, with m8 = 1 and the rest 0.
void DimensionMatrix(const DgnDimensionView& d, bool is3D, double m[9]);

// out = M x (x, y, z).
void Apply(const double m[9], double x, double y, double z, double out[3]);

// The angle of the dimension x axis M x (1, 0, 0), in radians (atan2) and in degrees
// brought into [0, 360).
struct Axis {
    double a;
    double deg;
};
Axis DimensionAxis(const double m[9]);

// The readable direction of a text along angle a: a is brought into [0, 2 pi) and turned
// by pi when it points left (pi/2 < a <= 3 pi/2); true when it was turned. tm becomes the
// rotation by the new a, or stays the identity when a is exactly 0 or pi.
bool ReadableDirection(double& a, double tm[9]);

// The length a value's provisional text is fitted against: dx along an axis at exactly 0
// or 180 degrees, dy at exactly 90 or 270, else the distance.
double ProvisionalLength(double deg, double dx, double dy);

// The meeting point (x, y) of the line through A with direction a and the line through B
// with direction a2. With `verticalRule`, a line at exactly pi/2 or 3 pi/2 meets at A's x.
// False when the two lines are parallel: they do not meet.
bool MeetingPoint(const double A[2], double a, const double B[2], double a2, bool verticalRule,
                  double K[2]);

// One dimension between P and Q: its witness lines run from the points along M's y axis,
// and its dimension line at `lineY` from P along that axis, parallel to the x axis at a.
struct WitnessFrame {
    double W[3]; // M x (0, witness offset, 0): along the witness lines
    double O[3]; // M x (0, extensionY, 0): a point to the end of its witness line
    double a2;   // direction of the witness lines
    double A[3]; // P + O, the end of the first witness line
    double K[3]; // the end of the second one, where the line through A meets it (z: Q + O)
    double S[3]; // the dimension line's ends, one witness extension back from A and K
    double E[3]; // (at P's z)
    double L;    // the dimension line's length
};
// False when the dimension line would run parallel to the witness lines.
bool BuildWitnessFrame(const double m[9], const double P[3], const double Q[3], double a,
                       double witnessOffset, double extensionY, double extension, WitnessFrame& f);

// The UORs of one master unit as a divisor of displayed lengths: 1 when the design gives
// none usable, so every displayed value stays finite.
double UnitDivisor(double uorPerMaster);

} // namespace dimgeom
