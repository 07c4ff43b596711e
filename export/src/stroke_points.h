// Points of circles, ellipses and elliptic arcs, one point per 6 degrees. The integer
// vector sink's are truncated to design units, with angles and rotation in single
// precision as it receives them; the double sink's stay doubles throughout and are
// truncated by the polygon writer.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace vnexport {

// A full turn: 60 points and the first repeated.
constexpr std::size_t kTurnPoints = 61;
// The most points of an arc: a span of 360 degrees.
constexpr std::size_t kMaxArcPoints = 61;

// x, y pairs into `points` (kTurnPoints pairs); false when a point is not finite or does
// not fit 32-bit design units.
bool CirclePoints(LONG centerX, LONG centerY, LONG radius, LONG* points);
bool EllipsePoints(LONG centerX, LONG centerY, LONG radiusX, LONG radiusY, FLOAT rotation,
                   LONG* points);
// x, y pairs into `points` (up to kMaxArcPoints pairs); answers the count, 0 when a point
// is not finite or does not fit. A span of 0 is a full turn; spans beyond a full turn are
// taken as one; a negative span runs clockwise. The span must be finite.
std::size_t ArcPoints(LONG centerX, LONG centerY, LONG radiusX, LONG radiusY, FLOAT startAngle,
                      FLOAT spanAngle, FLOAT rotation, LONG* points);

// The same in double precision, x, y pairs of doubles, not truncated.
void CirclePointsD(double centerX, double centerY, double radius, double* points);
void EllipsePointsD(double centerX, double centerY, double radiusX, double radiusY, double rotation,
                    double* points);
std::size_t ArcPointsD(double centerX, double centerY, double radiusX, double radiusY,
                       double startAngle, double spanAngle, double rotation, double* points);

} // namespace vnexport
