/*
 * Turns a drawing call into placed points grouped in rings. OutlineOf sends straight-edged calls
 * point by point through AddPoint, and ellipses and arcs through Curve, which asks Steps how
 * finely to divide the sweep. OutlineShape answers the same question without making points, so
 * both have to accept the same calls.
 */
#include "outline.h"

#include <algorithm>
#include <cmath>

#include "node_blocks.h"

namespace dgnhost {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr double kCoarseStepsPerTurn = 64;
constexpr double kMaxSteps = 4096;

// Segments for a sweep of `sweep` radians on a curve of `radiusPx` pixels: a chord strays
// at most a quarter of a pixel from the curve.
int Steps(double sweep, double radiusPx) {
    const double turns = std::fabs(sweep) / (2 * kPi);
    double n = std::ceil(turns * kCoarseStepsPerTurn);
    // With an angle of 1/sqrt(r/2) per step, a chord's height, about r * angle^2 / 8, is a quarter
    // pixel. A full turn at 200 pixels gives ceil(6.283 * 10) = 63 steps. Tiny curves still get 8
    // a turn, and a radius of 0 keeps the coarse count.
    if (radiusPx > 0)
        n = std::max(std::ceil(turns * 8), std::ceil(std::fabs(sweep) * std::sqrt(radiusPx / 2)));
    return static_cast<int>(std::clamp(n, 1.0, kMaxSteps));
}

// How much the placement enlarges lengths (its larger axis).
double PlacementScale(const double m[16]) {
    // The columns (m[0], m[4]) and (m[1], m[5]) are where the unit x and y vectors land on the
    // page. The longer one counts, so the more stretched axis still gets enough steps.
    return std::max(std::hypot(m[0], m[4]), std::hypot(m[1], m[5]));
}

bool Finite(const double* v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

void AddPoint(Outline* out, const double m[16], double x, double y, double z) {
    double px, py;
    Place(m, x, y, z, &px, &py);
    out->xy.push_back(px);
    out->xy.push_back(py);
}

// args: centre x, y, radius x, y, then the rotation, start and sweep in degrees.
void Curve(const double* a, double rotation, double start, double sweep, const double m[16],
           double pixelsPerUnit, Outline* out) {
    const double radiusPx =
        std::max(std::fabs(a[2]), std::fabs(a[3])) * PlacementScale(m) * pixelsPerUnit;
    sweep = std::clamp(sweep, -360.0, 360.0) * kDegree;
    start *= kDegree;
    const double c = std::cos(rotation * kDegree), s = std::sin(rotation * kDegree);
    const int n = Steps(sweep, radiusPx);
    // n steps need n + 1 points, so a full ellipse ends where it began, up to rounding. Each point
    // is found on the unrotated ellipse, then turned about the centre, then placed.
    for (int i = 0; i <= n; ++i) {
        const double t = start + sweep * i / n;
        const double u = a[2] * std::cos(t), v = a[3] * std::sin(t);
        AddPoint(out, m, a[0] + u * c - v * s, a[1] + u * s + v * c, 0.0);
    }
    out->ends.push_back(out->xy.size() / 2);
}

} // namespace

bool OutlineOf(const DrawCall& call, const double m[16], double pixelsPerUnit, Outline* out) {
    out->Clear();
    switch (call.op) {
    case Op::kLine:
    case Op::kPolygon:
    case Op::kPolyPolygon: {
        // Checked before a point is added, so a refused call leaves the outline empty.
        if (call.points3D && !Finite(call.points3D, 3 * call.pointCount)) return false;
        for (std::size_t i = 0; i < call.pointCount; ++i)
            AddPoint(out, m, call.X(i), call.Y(i), call.Z(i));
        if (call.op == Op::kPolyPolygon) {
            std::size_t end = 0;
            for (std::size_t r = 0; r < call.ringCount; ++r) {
                // Ring counts become running ends: rings of 4 and 3 points give ends 4 and 7.
                end += static_cast<std::size_t>(call.ringCounts[r]);
                out->ends.push_back(end);
            }
        } else {
            out->ends.push_back(call.pointCount);
        }
        out->filled = call.filled;
        out->closed = call.filled;
        return true;
    }
    case Op::kEllipse:
        if (!Finite(call.args, 5)) return false;
        Curve(call.args, call.args[4], 0.0, 360.0, m, pixelsPerUnit, out);
        out->filled = call.filled;
        out->closed = true;
        return true;
    case Op::kArc:
        if (!Finite(call.args, 7)) return false;
        // An arc holds start and sweep in args 4 and 5 and its rotation last, while an ellipse has
        // its rotation in args 4. The outline stays open and unfilled, as Clear left it.
        Curve(call.args, call.args[6], call.args[4], call.args[5], m, pixelsPerUnit, out);
        return true;
    default:
        return false;
    }
}

// Keep the cases and finiteness checks in step with OutlineOf.
bool OutlineShape(const DrawCall& call, bool* filled, std::size_t* rings) {
    *filled = false;
    *rings = 1;
    switch (call.op) {
    case Op::kLine:
    case Op::kPolygon:
    case Op::kPolyPolygon:
        if (call.points3D && !Finite(call.points3D, 3 * call.pointCount)) return false;
        if (call.op == Op::kPolyPolygon) *rings = call.ringCount;
        *filled = call.filled;
        return true;
    case Op::kEllipse:
        *filled = call.filled;
        return Finite(call.args, 5);
    case Op::kArc:
        return Finite(call.args, 7);
    default:
        return false;
    }
}

} // namespace dgnhost
