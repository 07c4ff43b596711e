// Hatching of 2-D areas: parallel lines in one or two directions, clipped to the polygon
// by pairing their crossings with its edges.
//
// A vertex counts once: every crossing test classes the two ends of an edge by the side
// of the line they lie on, "on the line" going with one side (half-open), so a line
// through a vertex crosses exactly one of the vertex's two edges, or neither or both when
// it only touches the polygon there. Crossings are sorted along the line (by x, by y for
// vertical lines) and paired 0-1, 2-3, and so on.
//
// Hostile parameters are bounded: angles are reduced to [0, pi), a spacing must be a
// finite positive number whose step between lines is at least one design unit, only lines
// that reach the polygon's bounding box are looked at, and a direction that would need
// more than kMaxHatchLines such lines, or more than kMaxHatchTests line-edge tests, draws
// none: a hatch that dense cannot be shown as lines, and a part of it would misstate the
// area.
#include <algorithm>
#include <cmath>
#include <new>

#include "dgn_parser.h"
#include "geometry.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kAngleEpsilon = 1e-6;
constexpr double kMaxHatchLines = 10000.0;
constexpr double kMaxHatchTests = 16777216.0;
// No polygon of 32-bit design units is wider than this.
constexpr double kMaxSpacing = 4294967296.0;
// Line indexes stay where doubles still count in whole steps.
constexpr double kMaxLineIndex = 4e15;

// The crossing of edge p-q with a line, from the sides of p and q (cross products with the
// line's direction): true with the point when the ends lie on different sides.
bool EdgeCrossing(double sideP, double sideQ, double px, double py, double qx, double qy, double* x,
                  double* y) {
    if ((sideP > 0.0) == (sideQ > 0.0)) return false;
    const double t = sideP / (sideP - sideQ);
    *x = px + t * (qx - px);
    *y = py + t * (qy - py);
    return true;
}

// One hatch direction as a family of lines through (xB + k * step, yB) with direction
// (dx, dy), k = kFirst .. kLast; or, when horizontal, the lines y = yFirst + k * step.
struct LineFamily {
    bool horizontal = false;
    bool vertical = false;
    double x0 = 0, yB = 0, dx = 0, dy = 0, step = 0;
    double kFirst = 0, kLast = -1;
};

bool NormalisedAngle(double a, double* out) {
    if (!std::isfinite(a)) return false;
    a = std::fmod(a, kPi);
    if (a < 0.0) a += kPi;
    if (kPi - a < kAngleEpsilon) a = 0.0; // a hair below a half turn is horizontal
    *out = a;
    return true;
}

// The lines of one direction over the box, or false when the direction draws nothing.
bool PlanDirection(double angle, double s, double minX, double minY, double maxX, double maxY,
                   LineFamily* f) {
    double a = 0.0;
    if (!NormalisedAngle(angle, &a) || !(s > 0.0 && s <= kMaxSpacing)) return false;
    const double h = maxY - minY;
    const double ts = std::trunc(s);
    if (a < kAngleEpsilon) {
        f->horizontal = true;
        f->step = ts;
        f->yB = minY;
        f->kFirst = 1; // the first line lies one step above the bottom
        f->kLast = f->step >= 1.0 ? std::floor(h / f->step) : 0.0;
        return f->step >= 1.0;
    }
    // The first line's bottom end, as the lines' phase.
    double shift = 0.0;
    if (a > kPi / 2)
        shift = std::trunc(std::tan(a - kPi / 2) * h);
    else if (a > kAngleEpsilon)
        shift = std::trunc(std::tan(kPi / 2 - a) * h);
    f->x0 = minX - shift;
    f->yB = minY - ts;
    f->dy = h + 2.0 * ts;
    f->vertical = IsVerticalAngle(a);
    if (f->vertical) {
        f->step = ts;
    } else {
        f->step = std::trunc(std::fabs(s / std::sin(a)));
        f->dx = std::trunc(std::tan(kPi / 2 - a) * (h + 2.0 * s));
    }
    if (!(f->step >= 1.0)) return false;
    // Only lines whose part between minY and maxY meets [minX, maxX] can cross an edge.
    const double r = f->dx / f->dy;
    const double lo = r >= 0.0 ? minX - r * (h + ts) : minX - r * ts;
    const double hi = r >= 0.0 ? maxX - r * ts : maxX - r * (h + ts);
    f->kFirst = std::max(0.0, std::ceil((lo - 1.0 - f->x0) / f->step));
    f->kLast = std::floor((hi + 1.0 - f->x0) / f->step);
    return true;
}

// Draws the lines of one family over the polygon, with a closing edge from the last point
// back to the first when the two differ. side and crossings have room for count entries.
void DrawFamily(CDgnScaleContext& sc, const std::int32_t* points, int count, const LineFamily& f,
                double* side, DgnCrossing* crossings) {
    const bool closed = points[0] == points[2 * count - 2] && points[1] == points[2 * count - 1];
    const int edges = closed ? count - 1 : count;
    const double lines = f.kLast - f.kFirst + 1.0;
    if (edges < 3 || !(lines > 0.0) || f.kLast > kMaxLineIndex) return; // no area, or no line
    if (lines > kMaxHatchLines || lines * edges > kMaxHatchTests) return;

    const auto last = static_cast<long long>(f.kLast);
    for (auto k = static_cast<long long>(f.kFirst); k <= last; ++k) {
        // The position of line k: its y when horizontal, else its bottom end's x.
        const double at = (f.horizontal ? f.yB : f.x0) + f.step * static_cast<double>(k);
        // Each vertex's side is computed once per line, so both edges of a vertex see the
        // same value.
        for (int i = 0; i < count; ++i) {
            const double px = points[2 * i], py = points[2 * i + 1];
            side[i] = f.horizontal ? py - at : f.dx * (py - f.yB) - f.dy * (px - at);
        }
        int n = 0;
        for (int i = 0; i < edges; ++i) {
            const int j = i + 1 < count ? i + 1 : 0;
            double x, y;
            if (!EdgeCrossing(side[i], side[j], points[2 * i], points[2 * i + 1], points[2 * j],
                              points[2 * j + 1], &x, &y))
                continue;
            if (f.horizontal) y = at;
            if (f.vertical) x = at;
            crossings[n++] = DgnCrossing{f.vertical ? y : x, x, y, i};
        }
        CDgnParser::SortCrossings(crossings, n);
        for (int i = 0; i + 1 < n; i += 2)
            CDgnParser::DrawHatchLine(
                sc, dgn::ToDesignUnits(crossings[i].x), dgn::ToDesignUnits(crossings[i].y),
                dgn::ToDesignUnits(crossings[i + 1].x), dgn::ToDesignUnits(crossings[i + 1].y));
    }
}

} // namespace

bool CDgnParser::IntersectEdgeWithLine(double x1, double y1, double x2, double y2, double x3,
                                       double y3, double x4, double y4, double* outX,
                                       double* outY) {
    const double side1 = (x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3);
    const double side2 = (x4 - x3) * (y2 - y3) - (y4 - y3) * (x2 - x3);
    return EdgeCrossing(side1, side2, x1, y1, x2, y2, outX, outY);
}

void CDgnParser::SortCrossings(DgnCrossing* crossings, int n) {
    std::sort(crossings, crossings + n, [](const DgnCrossing& l, const DgnCrossing& r) {
        return l.key < r.key || (l.key == r.key && l.order < r.order);
    });
}

void CDgnParser::SortPointsByX(std::int32_t* points, int count) {
    if (count < 2) return;
    try {
        if (hatchCrossings.size() < static_cast<std::size_t>(count)) hatchCrossings.resize(count);
    } catch (const std::bad_alloc&) {
        // Without room for the keys: a stable sort in place, one swap at a time.
        for (int i = 1; i < count; ++i)
            for (int j = i; j > 0 && points[2 * j] < points[2 * j - 2]; --j) {
                std::swap(points[2 * j], points[2 * j - 2]);
                std::swap(points[2 * j + 1], points[2 * j - 1]);
            }
        return;
    }
    DgnCrossing* c = hatchCrossings.data();
    for (int i = 0; i < count; ++i)
        c[i] = DgnCrossing{static_cast<double>(points[2 * i]), static_cast<double>(points[2 * i]),
                           static_cast<double>(points[2 * i + 1]), i};
    SortCrossings(c, count);
    for (int i = 0; i < count; ++i) {
        points[2 * i] = static_cast<std::int32_t>(c[i].x);
        points[2 * i + 1] = static_cast<std::int32_t>(c[i].y);
    }
}

HRESULT CDgnParser::DrawHatchLine(CDgnScaleContext& sc, std::int32_t x1, std::int32_t y1,
                                  std::int32_t x2, std::int32_t y2) {
    std::int32_t p1[2] = {x1, y1};
    std::int32_t p2[2] = {x2, y2};
    sc.EmitLine2D(sc.block, p1, p2);
    return S_OK;
}

HRESULT CDgnParser::HatchPolygon(CDgnScaleContext& sc, const std::int32_t* points, int count,
                                 double angle1, double spacing1, double angle2, double spacing2) {
    if (points == nullptr || count <= 0) return E_INVALIDARG;
    struct Direction {
        double angle, spacing;
    } directions[2];
    int directionCount = 0;
    if (spacing1 != 0.0) directions[directionCount++] = {angle1, spacing1};
    if (std::fabs(spacing2) > 1e-6) directions[directionCount++] = {angle2, spacing2};
    if (directionCount == 0) return S_OK;

    try {
        if (hatchSides.size() < static_cast<std::size_t>(count)) hatchSides.resize(count);
        if (hatchCrossings.size() < static_cast<std::size_t>(count)) hatchCrossings.resize(count);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    double minX = points[0], maxX = points[0], minY = points[1], maxY = points[1];
    for (int i = 1; i < count; ++i) {
        minX = std::min<double>(minX, points[2 * i]);
        maxX = std::max<double>(maxX, points[2 * i]);
        minY = std::min<double>(minY, points[2 * i + 1]);
        maxY = std::max<double>(maxY, points[2 * i + 1]);
    }
    for (int d = 0; d < directionCount; ++d) {
        LineFamily f;
        if (PlanDirection(directions[d].angle, directions[d].spacing, minX, minY, maxX, maxY, &f))
            DrawFamily(sc, points, count, f, hatchSides.data(), hatchCrossings.data());
    }
    return S_OK;
}
