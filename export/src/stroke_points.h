// Points of circles, ellipses and elliptic arcs for the integer vector sink: one point
// per 6 degrees, truncated to design units, angles and rotation in single precision as
// the sink receives them.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace vnexport {

// A full turn: 60 points and the first repeated.
constexpr std::size_t kTurnPoints = 61;
// The most points of an arc: a span of 360 degrees.
constexpr std::size_t kMaxArcPoints = 61;

// x, y pairs into `points` (kTurnPoints pairs).
void CirclePoints(LONG centerX, LONG centerY, LONG radius, LONG* points);
void EllipsePoints(LONG centerX, LONG centerY, LONG radiusX, LONG radiusY, FLOAT rotation,
                   LONG* points);
// x, y pairs into `points` (up to kMaxArcPoints pairs); answers the count. A span of 0
// is a full turn; spans beyond a full turn are taken as one; a negative span runs
// clockwise. The span must be finite.
std::size_t ArcPoints(LONG centerX, LONG centerY, LONG radiusX, LONG radiusY, FLOAT startAngle,
                      FLOAT spanAngle, FLOAT rotation, LONG* points);

} // namespace vnexport
