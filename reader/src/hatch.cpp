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
// more than kMaxHatchLines such lines, or more than kMaxHatchTests tests of an edge
// against a line it may cross, draws none: a hatch that dense cannot be shown as lines,
// and a part of it would misstate the area->
#include <algorithm>
#include <cmath>
#include <new>

#include "dgn_parser.h"
#include "geometry.h"

namespace {

constexpr double kAngleEpsilon = 1e-6;
constexpr double kMaxHatchLines = 10000.0;
constexpr double kMaxHatchTests = 2097152.0; // edge-line tests of one direction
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
    a = std::fmod(a, DGN_PI);
    if (a < 0.0) a += DGN_PI;
    if (DGN_PI - a < kAngleEpsilon) a = 0.0; // a hair below a half turn is horizontal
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
    if (a > DGN_PI / 2)
        shift = std::trunc(std::tan(a - DGN_PI / 2) * h);
    else if (a > kAngleEpsilon)
        shift = std::trunc(std::tan(DGN_PI / 2 - a) * h);
    f->x0 = minX - shift;
    f->yB = minY - ts;
    f->dy = h + 2.0 * ts;
    f->vertical = IsVerticalAngle(a);
    if (f->vertical) {
        f->step = ts;
    } else {
        f->step = std::trunc(std::fabs(s / std::sin(a)));
        f->dx = std::trunc(std::tan(DGN_PI / 2 - a) * (h + 2.0 * s));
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

// Scratch of one hatching call, room for one entry per polygon point each.
struct HatchScratch {
    double* base;
    DgnHatchEdge* edges;
    int* active;
    DgnCrossing* crossings;
};

// Draws the lines of one family over the polygon, with a closing edge from the last point
// back to the first when the two differ. The side of vertex i for line k is
// base_i + g * k; each edge can cross only the lines of a range found from its two ends,
// so the lines are swept in order with a list of the edges whose range they are in, and
// the work follows the crossings rather than lines times edges.
void DrawFamily(CDgnScaleContext& sc, const std::int32_t* points, int count, const LineFamily& f,
                const HatchScratch& s) {
    const bool closed = points[0] == points[2 * count - 2] && points[1] == points[2 * count - 1];
    const int edgeCount = closed ? count - 1 : count;
    const double lines = f.kLast - f.kFirst + 1.0;
    if (edgeCount < 3 || !(lines > 0.0) || f.kLast > kMaxLineIndex) return; // no area or line
    if (lines > kMaxHatchLines) return;

    const double g = f.horizontal ? -f.step : f.dy * f.step;
    for (int i = 0; i < count; ++i) {
        const double px = points[2 * i], py = points[2 * i + 1];
        s.base[i] = f.horizontal ? py - f.yB : f.dx * (py - f.yB) - f.dy * (px - f.x0);
    }
    auto side = [&](int i, double k) { return s.base[i] + g * k; };

    int m = 0;
    double work = 0.0;
    for (int i = 0; i < edgeCount; ++i) {
        const int j = i + 1 < count ? i + 1 : 0;
        const double ti = -s.base[i] / g, tj = -s.base[j] / g;
        const double margin = 2.0 + 1e-12 * std::max(std::fabs(ti), std::fabs(tj));
        const double first = std::max(f.kFirst, std::floor(std::min(ti, tj) - margin));
        const double last = std::min(f.kLast, std::ceil(std::max(ti, tj) + margin));
        if (!(first <= last)) continue;
        work += last - first + 1.0;
        s.edges[m++] = DgnHatchEdge{first, last, i};
    }
    if (work > kMaxHatchTests) return;
    std::sort(s.edges, s.edges + m, [](const DgnHatchEdge& a, const DgnHatchEdge& b) {
        return a.firstLine < b.firstLine || (a.firstLine == b.firstLine && a.edge < b.edge);
    });

    int next = 0, active = 0;
    const auto lastLine = static_cast<long long>(f.kLast);
    for (auto line = static_cast<long long>(f.kFirst); line <= lastLine; ++line) {
        const auto k = static_cast<double>(line);
        while (next < m && s.edges[next].firstLine <= k)
            s.active[active++] = next++;
        // The position of the line: its y when horizontal, else its bottom end's x.
        const double at = (f.horizontal ? f.yB : f.x0) + f.step * k;
        int n = 0;
        for (int a = 0; a < active;) {
            const DgnHatchEdge& e = s.edges[s.active[a]];
            if (e.lastLine < k) {
                s.active[a] = s.active[--active];
                continue;
            }
            ++a;
            const int i = e.edge, j = i + 1 < count ? i + 1 : 0;
            double x, y;
            if (!EdgeCrossing(side(i, k), side(j, k), points[2 * i], points[2 * i + 1],
                              points[2 * j], points[2 * j + 1], &x, &y))
                continue;
            if (f.horizontal) y = at;
            if (f.vertical) x = at;
            s.crossings[n++] = DgnCrossing{f.vertical ? y : x, x, y, i};
        }
        CDgnParser::SortCrossings(s.crossings, n);
        for (int c = 0; c + 1 < n; c += 2)
            CDgnParser::DrawHatchLine(
                sc, dgn::ToDesignUnits(s.crossings[c].x), dgn::ToDesignUnits(s.crossings[c].y),
                dgn::ToDesignUnits(s.crossings[c + 1].x), dgn::ToDesignUnits(s.crossings[c + 1].y));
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
        if (scratch.hatchCrossings.size() < static_cast<std::size_t>(count))
            scratch.hatchCrossings.resize(count);
    } catch (const std::bad_alloc&) {
        // Without room for the keys: a stable sort in place, one swap at a time.
        for (int i = 1; i < count; ++i)
            for (int j = i; j > 0 && points[2 * j] < points[2 * j - 2]; --j) {
                std::swap(points[2 * j], points[2 * j - 2]);
                std::swap(points[2 * j + 1], points[2 * j - 1]);
            }
        return;
    }
    DgnCrossing* c = scratch.hatchCrossings.data();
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
    // One shape can draw thousands of lines: past the read's drawing budget the pattern is
    // left out (the caller still draws the outline) and counted.
    if (DrawingBudgetSpent(sc)) {
        CountOmission(omitted.elements);
        return S_OK;
    }

    try {
        const auto n = static_cast<std::size_t>(count);
        if (scratch.hatchSides.size() < n) scratch.hatchSides.resize(n);
        if (scratch.hatchEdges.size() < n) scratch.hatchEdges.resize(n);
        if (scratch.hatchActive.size() < n) scratch.hatchActive.resize(n);
        if (scratch.hatchCrossings.size() < n) scratch.hatchCrossings.resize(n);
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
            DrawFamily(sc, points, count, f,
                       HatchScratch{scratch.hatchSides.data(), scratch.hatchEdges.data(),
                                    scratch.hatchActive.data(), scratch.hatchCrossings.data()});
    }
    return S_OK;
}
