/*
 * Turns circles, ellipses and arcs into lists of x, y pairs in a buffer that the caller supplies.
 * There are two parallel families: the integer one goes through EllipsePoint, which can fail when
 * a coordinate does not convert, and the double one through EllipsePointD, which cannot. Full
 * turns share one loop and close by copying their first pair, while arcs choose their own step and
 * compute their last point directly from the end angle. A change to the stepping or rotation in
 * one family has to be repeated in the other to keep their shapes alike.
 */
#include "stroke_points.h"

#include <cmath>

#include "export_numbers.h"

namespace vnexport {
namespace {

// In radians. The divisor must stay equal to kTurnPoints - 1, or the copied closing point would no
// longer follow on from the last step.
constexpr double kTurnStep = DGN_FULL_SWEEP / 60;

// A point of the ellipse around (cx, cy) at `angle`, turned by the rotation whose cosine
// and sine are c and s (none when `rotated` is false); false when it does not convert.
bool EllipsePoint(double cx, double cy, double rx, double ry, double angle, bool rotated, float c,
                  float s, LONG* out) {
    // Offsets along the ellipse's own axes, which are then rotated and moved to the centre. With
    // rx 100, ry 50, an angle of 90 degrees and a rotation of 90 degrees, a is about 0 and b is
    // 50, so the point lands at about (cx - 50, cy).
    const double a = rx * std::cos(angle);
    const double b = ry * std::sin(angle);
    const double x = rotated ? cx + a * c - b * s : cx + a;
    const double y = rotated ? cy + a * s + b * c : cy + b;
    std::int32_t ux = 0, uy = 0;
    // Both coordinates are converted before either is stored, so a failing point leaves its own
    // pair untouched; pairs written for earlier points remain.
    if (!ToDesignCoordinate(x, &ux) || !ToDesignCoordinate(y, &uy)) return false;
    out[0] = ux;
    out[1] = uy;
    return true;
}

bool TurnPoints(LONG cx, LONG cy, LONG rx, LONG ry, float phi, LONG* points) {
    const bool rotated = phi != 0.0f;
    const float c = std::cos(phi), s = std::sin(phi);
    double angle = 0;
    // Writes pairs 0 to 59. The last pair is a copy, so rounding gathered in `angle` cannot leave
    // the outline open.
    for (std::size_t i = 0; i + 1 < kTurnPoints; ++i) {
        if (!EllipsePoint(cx, cy, rx, ry, angle, rotated, c, s, points + 2 * i)) return false;
        angle += kTurnStep;
    }
    points[2 * (kTurnPoints - 1)] = points[0];
    points[2 * (kTurnPoints - 1) + 1] = points[1];
    return true;
}

// The double-precision ellipse point: rotation cosine and sine as doubles too.
void EllipsePointD(double cx, double cy, double rx, double ry, double angle, bool rotated, double c,
                   double s, double* out) {
    const double a = rx * std::cos(angle);
    const double b = ry * std::sin(angle);
    out[0] = rotated ? cx + a * c - b * s : cx + a;
    out[1] = rotated ? cy + a * s + b * c : cy + b;
}

// Has no conversion that could fail, so a value that is not finite simply passes into `points`.
void TurnPointsD(double cx, double cy, double rx, double ry, double phi, double* points) {
    const bool rotated = phi != 0.0;
    const double c = std::cos(phi), s = std::sin(phi);
    double angle = 0;
    for (std::size_t i = 0; i + 1 < kTurnPoints; ++i) {
        EllipsePointD(cx, cy, rx, ry, angle, rotated, c, s, points + 2 * i);
        angle += kTurnStep;
    }
    points[2 * (kTurnPoints - 1)] = points[0];
    points[2 * (kTurnPoints - 1) + 1] = points[1];
}

} // namespace

bool CirclePoints(LONG centerX, LONG centerY, LONG radius, LONG* points) {
    return TurnPoints(centerX, centerY, radius, radius, 0.0f, points);
}

bool EllipsePoints(LONG centerX, LONG centerY, LONG radiusX, LONG radiusY, FLOAT rotation,
                   LONG* points) {
    return TurnPoints(centerX, centerY, radiusX, radiusY,
                      static_cast<float>(rotation * DGN_DEG_TO_RAD), points);
}

std::size_t ArcPoints(LONG centerX, LONG centerY, LONG radiusX, LONG radiusY, FLOAT startAngle,
                      FLOAT spanAngle, FLOAT rotation, LONG* points) {
    float span = spanAngle == 0.0f ? 360.0f : spanAngle;
    // The clamp also bounds the step count below: 360 / 6 gives 60 steps and 61 points, exactly
    // kMaxArcPoints.
    if (span > 360.0f) span = 360.0f;
    if (span < -360.0f) span = -360.0f;
    // Rounds down, so a step is 6 degrees or somewhat more. A span of 90 gives 15 steps of 6, a
    // span of 100 gives 16 steps of 6.25, and a span of 3 gives 0, raised to one step so that both
    // ends are still drawn.
    std::size_t n = static_cast<std::size_t>(std::fabs(span) / 6.0f);
    if (n == 0) n = 1;
    const auto start = static_cast<float>(startAngle * DGN_DEG_TO_RAD);
    const auto spanRad = static_cast<float>(span * DGN_DEG_TO_RAD);
    const auto phi = static_cast<float>(rotation * DGN_DEG_TO_RAD);
    // Keeps the sign of the span, which is what makes a negative span run the other way.
    const float step = spanRad / static_cast<float>(n);
    const bool rotated = phi != 0.0f;
    const float c = std::cos(phi), s = std::sin(phi);
    double angle = start;
    for (std::size_t i = 0; i < n; ++i) {
        if (!EllipsePoint(centerX, centerY, radiusX, radiusY, angle, rotated, c, s, points + 2 * i))
            return 0;
        angle += step;
    }
    // Taken from start plus span rather than from the summed `angle`, so rounding in the steps
    // does not move the arc's end.
    if (!EllipsePoint(centerX, centerY, radiusX, radiusY, static_cast<double>(start) + spanRad,
                      rotated, c, s, points + 2 * n))
        return 0;
    return n + 1;
}

void CirclePointsD(double centerX, double centerY, double radius, double* points) {
    TurnPointsD(centerX, centerY, radius, radius, 0.0, points);
}

void EllipsePointsD(double centerX, double centerY, double radiusX, double radiusY, double rotation,
                    double* points) {
    TurnPointsD(centerX, centerY, radiusX, radiusY, rotation * DGN_DEG_TO_RAD, points);
}

std::size_t ArcPointsD(double centerX, double centerY, double radiusX, double radiusY,
                       double startAngle, double spanAngle, double rotation, double* points) {
    double span = spanAngle == 0.0 ? 360.0 : spanAngle;
    if (span > 360.0) span = 360.0;
    if (span < -360.0) span = -360.0;
    std::size_t n = static_cast<std::size_t>(std::fabs(span) / 6.0);
    if (n == 0) n = 1;
    const double start = startAngle * DGN_DEG_TO_RAD;
    const double spanRad = span * DGN_DEG_TO_RAD;
    const double phi = rotation * DGN_DEG_TO_RAD;
    const double step = spanRad / static_cast<double>(n);
    const bool rotated = phi != 0.0;
    const double c = std::cos(phi), s = std::sin(phi);
    double angle = start;
    for (std::size_t i = 0; i < n; ++i) {
        EllipsePointD(centerX, centerY, radiusX, radiusY, angle, rotated, c, s, points + 2 * i);
        angle += step;
    }
    // Index n is the pair after the n pairs of the loop, so the buffer needs room for n + 1.
    EllipsePointD(centerX, centerY, radiusX, radiusY, start + spanRad, rotated, c, s,
                  points + 2 * n);
    return n + 1;
}

} // namespace vnexport
