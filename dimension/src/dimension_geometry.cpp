/*
 * Works out where the lines of one dimension lie, without drawing anything. The matrix built from
 * the element's rotation gives the axis angle, which ReadableDirection may turn by pi.
 * BuildWitnessFrame then combines that angle with the same matrix, so both must belong to one
 * dimension. It finds the far corner K through MeetingPoint and passes on its failure, in which
 * case S, E and L are left unset.
 */
#include "dimension_geometry.h"

#include <cmath>

#include "dgn_parser.h"
#include "geometry.h"

namespace dimgeom {

void DimensionMatrix(const DgnDimensionView& d, bool is3D, double m[9]) {
    if (is3D) {
        const std::int32_t q[4] = {d.Rotation(0), d.Rotation(1), d.Rotation(2), d.Rotation(3)};
        QuaternionToMatrix(q, m);
        return;
    }
    MatrixIdentity3(m);
    m[0] = d.Rotation(0) / dimlayout::kRotationUnit;
    m[1] = d.Rotation(1) / dimlayout::kRotationUnit;
    m[3] = d.Rotation(2) / dimlayout::kRotationUnit;
    m[4] = d.Rotation(3) / dimlayout::kRotationUnit;
}

void Apply(const double m[9], double x, double y, double z, double out[3]) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    MatrixTransform3(m, out);
}

Axis DimensionAxis(const double m[9]) {
    double x[3];
    Apply(m, 1.0, 0.0, 0.0, x);
    Axis axis;
    axis.a = std::atan2(x[1], x[0]);
    axis.deg = axis.a * 180.0 / kPi;
    // Only deg is wrapped; a keeps the sign of atan2. An x axis pointing straight down gives a =
    // -pi/2 but deg = 270.
    if (axis.deg < 0.0) axis.deg += 360.0;
    return axis;
}

bool ReadableDirection(double& a, double tm[9]) {
    bool turned = false;
    if (a < 0.0) a += kTwoPi;
    // Straight down counts as leftward and straight up does not, so vertical text reads upwards: 3
    // pi/2 becomes pi/2. For 3 pi/4 the turn gives -pi/4, which is brought back to 7 pi/4.
    if (a > kHalfPi && a <= kThreeHalfPi) {
        turned = true;
        a -= kPi;
        if (a < 0.0) a += kTwoPi;
    }
    MatrixIdentity3(tm);
    if (a != 0.0 && a != kPi) {
        tm[0] = std::cos(a);
        tm[1] = -std::sin(a);
        tm[3] = std::sin(a);
        tm[4] = std::cos(a);
    }
    return turned;
}

double ProvisionalLength(double deg, double dx, double dy) {
    if (deg == 0.0 || deg == 180.0) return dx;
    if (deg == 90.0 || deg == 270.0) return dy;
    return std::sqrt(dx * dx + dy * dy);
}

bool MeetingPoint(const double A[2], double a, const double B[2], double a2, bool verticalRule,
                  double K[2]) {
    const double ta = std::tan(a), tb = std::tan(a2);
    if (tb - ta == 0.0) return false;
    if (verticalRule && (a == kHalfPi || a == kThreeHalfPi))
        K[0] = A[0];
    else
        K[0] = ((A[1] - A[0] * ta) - (B[1] - B[0] * tb)) / (tb - ta);
    // The tangent at pi/2 is a huge finite number, which would magnify the rounding error in K[0]
    // - B[0] into a meaningless y, so A's y is taken.
    K[1] = (a2 == kHalfPi || a2 == kThreeHalfPi) ? A[1] : tb * (K[0] - B[0]) + B[1];
    return true;
}

bool BuildWitnessFrame(const double m[9], const double P[3], const double Q[3], double a,
                       double witnessOffset, double extensionY, double extension, WitnessFrame& f) {
    Apply(m, 0.0, witnessOffset, 0.0, f.W);
    Apply(m, 0.0, extensionY, 0.0, f.O);
    const double wx = f.W[0] - f.O[0], wy = f.W[1] - f.O[1];
    f.a2 = wx == 0.0 ? kHalfPi : std::atan(wy / wx);
    for (int i = 0; i < 3; ++i)
        f.A[i] = P[i] + f.O[i];
    const double B[2] = {Q[0] + f.W[0], Q[1] + f.W[1]};
    if (!MeetingPoint(f.A, a, B, f.a2, true, f.K)) return false;
    f.K[2] = Q[2] + f.O[2];
    // From the extension line back to the dimension line: the witness direction, one
    // witness extension long.
    const double length = std::sqrt(wx * wx + wy * wy);
    const double dx = length != 0.0 ? wx * extension / length : wx;
    const double dy = length != 0.0 ? wy * extension / length : wy;
    // With M the identity, a witness offset of 5, extensionY 120 and extension 20, W - O is (0,
    // -115), so dy is -20 and S lies 100 above P.
    f.S[0] = f.A[0] + dx;
    f.S[1] = f.A[1] + dy;
    f.S[2] = P[2];
    f.E[0] = f.K[0] + dx;
    f.E[1] = f.K[1] + dy;
    f.E[2] = P[2];
    f.L = std::sqrt(CDgnParser::Square(f.A[0] - f.K[0]) + CDgnParser::Square(f.A[1] - f.K[1]));
    return true;
}

double UnitDivisor(double uorPerMaster) {
    return (uorPerMaster > 0.0 && std::isfinite(uorPerMaster)) ? uorPerMaster : 1.0;
}

} // namespace dimgeom
