#include "polygon_writer.h"

#include <algorithm>

#include "platform/boundary.h"

namespace vnexport {
namespace {

// What the writers need to know of a polygon's points, from one pass over them.
struct PointScan {
    bool valid = true;    // every point converts
    bool onePoint = true; // every point is the first one
    // The count without the repeats of the last point at the end: pieces are cut from
    // these, so the last piece ends on a step it draws.
    std::size_t trimmed = 0;
    ElementRange extent;
};

PointScan Scan(const PointSource& points) {
    PointScan scan;
    DesignPoint first{0, 0}, previous{0, 0};
    for (std::size_t i = 0; i < points.Count(); ++i) {
        DesignPoint p{0, 0};
        if (!points.Get(i, &p)) {
            scan.valid = false;
            return scan;
        }
        if (i == 0) first = p;
        if (p != first) scan.onePoint = false;
        if (i == 0 || p != previous) scan.trimmed = i + 1;
        previous = p;
        ElementRange& r = scan.extent;
        r.xLow = std::min(r.xLow, p.x);
        r.yLow = std::min(r.yLow, p.y);
        r.xHigh = std::max(r.xHigh, p.x);
        r.yHigh = std::max(r.yHigh, p.y);
    }
    return scan;
}

void Widen(ElementRange& r, const ElementRange& by) {
    r.xLow = std::min(r.xLow, by.xLow);
    r.yLow = std::min(r.yLow, by.yLow);
    r.xHigh = std::max(r.xHigh, by.xHigh);
    r.yHigh = std::max(r.yHigh, by.yHigh);
}

// Points [first, first + count) of another source: one ring of a poly-polygon.
class Ring final : public PointSource {
public:
    Ring(const PointSource& all, std::size_t first, std::size_t count)
        : all_(all), first_(first), count_(count) {}
    std::size_t Count() const override { return count_; }
    bool Get(std::size_t i, DesignPoint* out) const override { return all_.Get(first_ + i, out); }

private:
    const PointSource& all_;
    std::size_t first_, count_;
};

// The boundary a complex shape holds: the polygon without its trailing repeats, closed on
// its first point unless it already ends there.
class ClosedBoundary final : public PointSource {
public:
    ClosedBoundary(const PointSource& points, const PointScan& scan)
        : points_(points), trimmed_(scan.trimmed),
          closed_(points.At(scan.trimmed - 1) == points.At(0)) {}
    std::size_t Count() const override { return closed_ ? trimmed_ : trimmed_ + 1; }
    bool Get(std::size_t i, DesignPoint* out) const override {
        return points_.Get(i < trimmed_ ? i : 0, out);
    }

private:
    const PointSource& points_;
    std::size_t trimmed_;
    bool closed_;
};

// Pieces of `count` points, at most `limit` each, each after the first starting at the
// last point of the one before.
std::size_t PieceCount(std::size_t count, std::size_t limit) {
    if (count <= limit) return 1;
    return 1 + (count - limit + limit - 2) / (limit - 1);
}

template <class WritePiece>
HRESULT ForEachPiece(std::size_t count, std::size_t limit, WritePiece write) {
    std::size_t first = 0;
    for (;;) {
        const std::size_t n = std::min(limit, count - first);
        RETURN_IF_FAILED(write(first, n));
        if (first + n >= count) return S_OK;
        first += n - 1;
    }
}

// The words of the line strings that hold `count` points as pieces.
std::size_t LineStringWords(std::size_t count) {
    const std::size_t pieces = PieceCount(count, kMaxLineStringPoints);
    return pieces * kLineStringBaseWords + kWordsPerVertex * (count + pieces - 1);
}

// A filled boundary of more points than a shape holds, as a complex shape of line strings.
class ComplexBoundary {
public:
    ComplexBoundary(const PointSource& points, const PointScan& scan)
        : boundary_(points, scan), extent_(scan.extent) {}

    bool Fits() const { return boundary_.Count() <= kMaxComplexPoints; }
    std::size_t Words(AreaRole role) const {
        return kComplexHeaderWords + (role.filled ? kFillLinkageWords : 0) +
               LineStringWords(boundary_.Count());
    }
    HRESULT Write(OutputStream& out, const DrawingState& state, AreaRole role) const {
        const std::size_t count = boundary_.Count();
        RETURN_IF_FAILED(WriteComplexShapeHeader(out, state, extent_, LineStringWords(count),
                                                 PieceCount(count, kMaxLineStringPoints), role));
        return ForEachPiece(count, kMaxLineStringPoints, [&](std::size_t first, std::size_t n) {
            return WriteLineString(out, state, boundary_, first, n, true);
        });
    }

private:
    ClosedBoundary boundary_;
    ElementRange extent_;
};

HRESULT WriteOnePoint(OutputStream& out, const DrawingState& state, const PointSource& points) {
    const DesignPoint p = points.At(0);
    return WriteLine(out, state, p, p);
}

HRESULT WriteOutline(OutputStream& out, const DrawingState& state, const PointSource& points,
                     const PointScan& scan) {
    const std::size_t count = points.Count();
    if (count <= kMaxLineStringPoints) return WriteLineString(out, state, points, 0, count, false);
    return ForEachPiece(scan.trimmed, kMaxLineStringPoints, [&](std::size_t first, std::size_t n) {
        return WriteLineString(out, state, points, first, n, false);
    });
}

// A ring of area: a shape when it fits one, else a complex shape.
HRESULT WriteArea(OutputStream& out, const DrawingState& state, const PointSource& points,
                  const PointScan& scan, AreaRole role) {
    if (points.Count() <= kMaxShapePoints)
        return WriteShape(out, state, points, points.Count(), role);
    const ComplexBoundary complex(points, scan);
    RETURN_HR_IF(E_INVALIDARG, !complex.Fits());
    return complex.Write(out, state, role);
}

// The words a ring of area takes in a cell; 0 when it cannot be written.
std::size_t AreaWords(const PointSource& points, const PointScan& scan, AreaRole role) {
    const std::size_t linkage = role.filled ? kFillLinkageWords : 0;
    if (points.Count() <= kMaxShapePoints)
        return kLineStringBaseWords + kWordsPerVertex * (points.Count() + 1) + linkage;
    const ComplexBoundary complex(points, scan);
    return complex.Fits() ? complex.Words(role) : 0;
}

HRESULT WriteScanned(OutputStream& out, const DrawingState& state, const PointSource& points,
                     const PointScan& scan, bool filled) {
    if (points.Count() == 0) return S_OK;
    if (scan.onePoint) return WriteOnePoint(out, state, points);
    if (!filled) return WriteOutline(out, state, points, scan);
    return WriteArea(out, state, points, scan, {true, false, false});
}

// Calls visit(ring, scan) for each ring of points, in order.
template <class Visit>
HRESULT ForEachRing(const PointSource& points, const LONG* pointsPerRing, LONG rings, Visit visit) {
    std::size_t first = 0;
    for (LONG i = 0; i < rings; ++i) {
        const auto count = static_cast<std::size_t>(pointsPerRing[i]);
        const Ring ring(points, first, count);
        RETURN_IF_FAILED(visit(ring, Scan(ring)));
        first += count;
    }
    return S_OK;
}

bool IsArea(const PointSource& ring, const PointScan& scan) {
    return ring.Count() > 0 && !scan.onePoint;
}

} // namespace

HRESULT CheckPolygon(LONG count, const void* points) {
    RETURN_HR_IF(E_INVALIDARG, count < 0 || count > kMaxPolygonPoints);
    if (count == 0) return S_OK;
    RETURN_HR_IF_NULL(E_POINTER, points);
    return S_OK;
}

HRESULT CheckRings(LONG rings, const LONG* pointsPerRing, const void* points, std::int64_t* total) {
    *total = 0;
    RETURN_HR_IF(E_INVALIDARG, rings < 0);
    if (rings == 0) return S_OK;
    RETURN_HR_IF_NULL(E_POINTER, pointsPerRing);
    for (LONG i = 0; i < rings; ++i) {
        RETURN_HR_IF(E_INVALIDARG, pointsPerRing[i] < 0);
        *total += pointsPerRing[i];
        RETURN_HR_IF(E_INVALIDARG, *total > kMaxPolygonPoints);
    }
    if (*total == 0) return S_OK;
    RETURN_HR_IF_NULL(E_POINTER, points);
    return S_OK;
}

HRESULT WritePolygon(OutputStream& out, const DrawingState& state, const PointSource& points,
                     bool filled) {
    const PointScan scan = Scan(points);
    RETURN_HR_IF(E_INVALIDARG, !scan.valid);
    return WriteScanned(out, state, points, scan, filled);
}

HRESULT WritePolyPolygon(OutputStream& out, const DrawingState& state, const PointSource& points,
                         const LONG* pointsPerRing, LONG rings, bool filled) {
    // First every point and, for a cell, every ring's size; nothing is written before.
    std::size_t areas = 0, words = 0;
    ElementRange extent;
    RETURN_IF_FAILED(
        ForEachRing(points, pointsPerRing, rings,
                    [&](const PointSource& ring, const PointScan& scan) -> HRESULT {
                        RETURN_HR_IF(E_INVALIDARG, !scan.valid);
                        if (!filled || !IsArea(ring, scan)) return S_OK;
                        const std::size_t w = AreaWords(ring, scan, {areas == 0, areas > 0, true});
                        RETURN_HR_IF(E_INVALIDARG, w == 0);
                        ++areas;
                        words += w;
                        Widen(extent, scan.extent);
                        return S_OK;
                    }));
    if (!filled || areas < 2) {
        return ForEachRing(points, pointsPerRing, rings,
                           [&](const PointSource& ring, const PointScan& scan) {
                               return WriteScanned(out, state, ring, scan, filled);
                           });
    }
    RETURN_HR_IF(E_INVALIDARG, words > kMaxCellComponentWords);

    RETURN_IF_FAILED(WriteHoleCellHeader(out, state, extent, words));
    std::size_t written = 0;
    RETURN_IF_FAILED(
        ForEachRing(points, pointsPerRing, rings,
                    [&](const PointSource& ring, const PointScan& scan) -> HRESULT {
                        if (!IsArea(ring, scan)) return S_OK;
                        const bool outer = written++ == 0;
                        return WriteArea(out, state, ring, scan, {outer, !outer, true});
                    }));
    // Rings of one point draw no area: they follow the cell as lines of their point.
    return ForEachRing(points, pointsPerRing, rings,
                       [&](const PointSource& ring, const PointScan& scan) -> HRESULT {
                           if (ring.Count() == 0 || !scan.onePoint) return S_OK;
                           return WriteOnePoint(out, state, ring);
                       });
}

} // namespace vnexport
