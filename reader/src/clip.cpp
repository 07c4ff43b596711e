// Clipping of a context's output to its clip boundary. Segments are cut exactly against the
// clip polygon (even-odd rule); filled 2-D polygons are cut against the clip rectangle with
// the Liang-Barsky polygon algorithm; other areas are kept or dropped whole by a vertex test.
// All coordinate arithmetic is in doubles, and nothing here allocates except the reusable
// ring of the rectangle clip.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <utility>

#include "dgn_numbers.h"
#include "scale_context.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The segment's ends and the cuts of its edges give at most two parameters per edge.
constexpr int kMaxCuts = 2 + 2 * DGN_MAX_CLIP_RING_POINTS;

bool InsideEvenOdd(const std::int32_t* poly, int n, double x, double y) {
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const double xi = poly[2 * i], yi = poly[2 * i + 1];
        const double xj = poly[2 * j], yj = poly[2 * j + 1];
        if (yi <= y && y < yj) {
            if ((xj - xi) * (y - yi) > (yj - yi) * (x - xi)) inside = !inside;
        } else if (yj <= y && y < yi) {
            if ((yj - yi) * (x - xi) > (xj - xi) * (y - yi)) inside = !inside;
        }
    }
    return inside;
}

bool UsablePolygon(const std::int32_t* polygon, int n) {
    return polygon != nullptr && n >= 3 && n <= DGN_MAX_CLIP_RING_POINTS;
}

// A segment a + t * r, 0 <= t <= 1.
struct Segment {
    double a[3];
    double r[3];
};

// A parameter on the segment, kept as a fraction so that points are formed with a single
// rounding (exact where the crossing has integer coordinates).
struct Cut {
    double t, num, den;
};

Segment MakeSegment(const std::int32_t* p1, const std::int32_t* p2, int dims) {
    Segment s = {{0, 0, 0}, {0, 0, 0}};
    for (int k = 0; k < dims; ++k) {
        s.a[k] = p1[k];
        s.r[k] = static_cast<double>(p2[k]) - p1[k];
    }
    return s;
}

void AddCut(Cut* cuts, int& count, double num, double den) {
    if (num > 0.0 && num < den) cuts[count++] = {num / den, num, den};
}

// The parameters where the segment's plan meets an edge of the ring (closed from its last
// point to its first), strictly between its ends; an edge along the segment adds its ends.
int CollectCuts(const std::int32_t* poly, int n, const Segment& s, Cut* cuts) {
    int count = 0;
    cuts[count++] = {0.0, 0.0, 1.0};
    cuts[count++] = {1.0, 1.0, 1.0};
    const double rx = s.r[0], ry = s.r[1];
    for (int k = 0; k < n; ++k) {
        const int next = k + 1 == n ? 0 : k + 1;
        const double ex = poly[2 * k], ey = poly[2 * k + 1];
        const double sx = poly[2 * next] - ex, sy = poly[2 * next + 1] - ey;
        if (sx == 0.0 && sy == 0.0) continue;
        const double qx = ex - s.a[0], qy = ey - s.a[1];
        double den = rx * sy - ry * sx;
        if (den != 0.0) {
            double tNum = qx * sy - qy * sx, uNum = qx * ry - qy * rx;
            if (den < 0.0) den = -den, tNum = -tNum, uNum = -uNum;
            if (uNum >= 0.0 && uNum <= den) AddCut(cuts, count, tNum, den);
        } else if (qx * ry - qy * rx == 0.0) {
            const double length2 = rx * rx + ry * ry;
            if (length2 == 0.0) continue;
            AddCut(cuts, count, qx * rx + qy * ry, length2);
            AddCut(cuts, count, (qx + sx) * rx + (qy + sy) * ry, length2);
        }
    }
    for (int i = 1; i < count; ++i) { // insertion sort by parameter
        const Cut c = cuts[i];
        int j = i;
        for (; j > 0 && cuts[j - 1].t > c.t; --j)
            cuts[j] = cuts[j - 1];
        cuts[j] = c;
    }
    return count;
}

void PointAt(const Segment& s, const Cut& c, int dims, std::int32_t* out) {
    for (int k = 0; k < dims; ++k)
        out[k] = dgn::ToDesignUnits(s.a[k] + s.r[k] * c.num / c.den);
}

// Sends each maximal run of the segment inside the polygon to `send` (two points of `dims`
// values). A run that truncates to a single point is dropped unless the segment is one.
template <typename Send>
HRESULT SendInsideRuns(const std::int32_t* poly, int n, const Segment& s, int dims, Send send) {
    Cut cuts[kMaxCuts];
    const int count = CollectCuts(poly, n, s, cuts);
    const bool degenerate = s.r[0] == 0.0 && s.r[1] == 0.0 && s.r[2] == 0.0;
    int runStart = -1;
    for (int k = 0; k < count; ++k) {
        bool inside = false;
        if (k + 1 < count) {
            if (!(cuts[k + 1].t > cuts[k].t)) continue;
            const double mid = (cuts[k].t + cuts[k + 1].t) / 2.0;
            inside = InsideEvenOdd(poly, n, s.a[0] + s.r[0] * mid, s.a[1] + s.r[1] * mid);
        }
        if (inside && runStart < 0) runStart = k;
        if (inside || runStart < 0) continue;
        std::int32_t a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
        PointAt(s, cuts[runStart], dims, a);
        PointAt(s, cuts[k], dims, b);
        runStart = -1;
        if (!degenerate && a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
        const HRESULT hr = send(a, b);
        if (hr < 0) return hr;
    }
    return S_OK;
}

// Pieces run from the end with the smaller x (the smaller y when x is equal).
bool SecondComesFirst(const std::int32_t* p1, const std::int32_t* p2) {
    return p2[0] < p1[0] || (p2[0] == p1[0] && p2[1] < p1[1]);
}

struct Rect {
    double xmin, ymin, xmax, ymax;
};

// The entering and leaving boundary of one axis and the edge parameters at which the edge
// reaches them; an edge without extent on the axis is inside or outside for its whole run.
struct Axis {
    double in, out, tIn, tOut;
};

Axis AxisOf(double p, double d, double lo, double hi) {
    const bool forward = d > 0.0 || (d == 0.0 && p > hi);
    Axis a = {forward ? lo : hi, forward ? hi : lo, -kInfinity, 0.0};
    if (d != 0.0) {
        a.tIn = (a.in - p) / d;
        a.tOut = (a.out - p) / d;
    } else {
        a.tOut = (lo <= p && p <= hi) ? kInfinity : -kInfinity;
    }
    return a;
}

struct RingOut {
    std::int32_t* points;
    int count;
    void Add(double x, double y) {
        points[2 * count] = dgn::ToDesignUnits(x);
        points[2 * count + 1] = dgn::ToDesignUnits(y);
        ++count;
    }
};

// One edge p-q of the Liang-Barsky polygon clip: at most three points go out.
void ClipEdgeToRect(const Rect& r, const std::int32_t* p, const std::int32_t* q, RingOut& o) {
    const double x1 = p[0], y1 = p[1];
    const double dx = q[0] - x1, dy = q[1] - y1;
    const Axis ax = AxisOf(x1, dx, r.xmin, r.xmax);
    const Axis ay = AxisOf(y1, dy, r.ymin, r.ymax);
    const bool xLeavesFirst = ay.tOut > ax.tOut;
    const double tOut1 = xLeavesFirst ? ax.tOut : ay.tOut;
    const double tOut2 = xLeavesFirst ? ay.tOut : ax.tOut;
    if (!(tOut2 > 0.0)) return;
    const bool yEntersLast = ay.tIn > ax.tIn;
    const double tIn2 = yEntersLast ? ay.tIn : ax.tIn;
    // Every parameter used below lies in (0, 1], so its axis has a non-zero extent.
    if (tIn2 > tOut1) {
        if (tOut1 > 0.0 && tOut1 <= 1.0) { // the edge passes a corner region
            if (yEntersLast)
                o.Add(ax.out, ay.in);
            else
                o.Add(ax.in, ay.out);
        }
    } else if (tOut1 > 0.0 && tIn2 <= 1.0) {
        if (tIn2 > 0.0) { // entry point
            if (ax.tIn > ay.tIn)
                o.Add(ax.in, y1 + (ax.in - x1) * dy / dx);
            else
                o.Add(x1 + (ay.in - y1) * dx / dy, ay.in);
        }
        if (tOut1 < 1.0) { // exit point
            if (xLeavesFirst)
                o.Add(ax.out, y1 + (ax.out - x1) * dy / dx);
            else
                o.Add(x1 + (ay.out - y1) * dx / dy, ay.out);
        } else {
            o.Add(q[0], q[1]);
        }
    }
    if (tOut2 <= 1.0) o.Add(ax.out, ay.out);
}

} // namespace

int CDgnScaleContext::UsableClipPointCount() const {
    return UsablePolygon(clipPoints, clipPointCount) ? clipPointCount : 0;
}

int CDgnScaleContext::IsPointInPolygon(int n, const std::int32_t* polygon, std::int32_t x,
                                       std::int32_t y) {
    if (polygon == nullptr || n <= 0) return 0;
    return InsideEvenOdd(polygon, n, x, y) ? 1 : 0;
}

int CDgnScaleContext::ClipPolygonToRect(int n, const std::int32_t* ring, std::int32_t* out) const {
    if (n < 2 || ring == nullptr || out == nullptr) return 0;
    const Rect r = {static_cast<double>(clipRect[0]), static_cast<double>(clipRect[1]),
                    static_cast<double>(clipRect[2]), static_cast<double>(clipRect[3])};
    if (r.xmin > r.xmax || r.ymin > r.ymax) return 0; // an inverted rectangle holds nothing
    const std::int32_t* last = ring + 2 * (n - 1);
    const int edges = (last[0] == ring[0] && last[1] == ring[1]) ? n - 1 : n;
    RingOut o = {out, 0};
    for (int i = 0; i < edges; ++i) {
        const int next = i + 1 == n ? 0 : i + 1;
        ClipEdgeToRect(r, ring + 2 * i, ring + 2 * next, o);
    }
    return o.count >= 3 ? o.count : 0;
}

HRESULT CDgnScaleContext::ClipLine2D(DgnHandle blk, const std::int32_t* polygon, int n,
                                     const std::int32_t p1[2], const std::int32_t p2[2]) {
    if (!UsablePolygon(polygon, n)) return S_OK;
    if (SecondComesFirst(p1, p2)) std::swap(p1, p2);
    const Segment s = MakeSegment(p1, p2, 2);
    return SendInsideRuns(polygon, n, s, 2,
                          [&](std::int32_t* a, std::int32_t* b) { return PassLine2D(blk, a, b); });
}

HRESULT CDgnScaleContext::ClipLine3D(DgnHandle blk, const std::int32_t* polygon, int n,
                                     const std::int32_t p1[3], const std::int32_t p2[3]) {
    if (!UsablePolygon(polygon, n)) return S_OK;
    if (SecondComesFirst(p1, p2)) std::swap(p1, p2);
    const Segment s = MakeSegment(p1, p2, 3);
    return SendInsideRuns(polygon, n, s, 3,
                          [&](std::int32_t* a, std::int32_t* b) { return PassLine3D(blk, a, b); });
}

HRESULT CDgnScaleContext::ClipPolyline2D(DgnHandle blk, std::int32_t* points, int n) {
    const int count = UsableClipPointCount();
    for (int i = 0; i + 1 < n; ++i) {
        const HRESULT hr = ClipLine2D(blk, clipPoints, count, points + 2 * i, points + 2 * i + 2);
        if (hr < 0) return hr;
    }
    return S_OK;
}

HRESULT CDgnScaleContext::ClipPolyline3D(DgnHandle blk, std::int32_t* points, int n) {
    const int count = UsableClipPointCount();
    for (int i = 0; i + 1 < n; ++i) {
        const HRESULT hr = ClipLine3D(blk, clipPoints, count, points + 3 * i, points + 3 * i + 3);
        if (hr < 0) return hr;
    }
    return S_OK;
}

HRESULT CDgnScaleContext::ClipPolygon2D(DgnHandle blk, const std::int32_t* points, int n) {
    if (UsableClipPointCount() == 0) return S_OK;
    if (n > std::numeric_limits<int>::max() / 3) return E_OUTOFMEMORY;
    const std::size_t values = 6 * static_cast<std::size_t>(n); // 3 points of 2 per edge
    try {
        if (clipRing_.size() < values) clipRing_.resize(values);
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
    const int m = ClipPolygonToRect(n, points, clipRing_.data());
    if (m < 3) return S_OK;
    return PassPolygon2D(blk, clipRing_.data(), m);
}

bool CDgnScaleContext::AnyVertexInside(const std::int32_t* points, long long n, int stride) const {
    const int count = UsableClipPointCount();
    if (count == 0) return false;
    for (long long i = 0; i < n; ++i) {
        const std::int32_t* p = points + stride * i;
        if (InsideEvenOdd(clipPoints, count, p[0], p[1])) return true;
    }
    return false;
}
