// Lines, line strings and filled shapes, encoded and written to the document's stream.
// Both vector sinks write through these; each hands over its points already as design
// units (after its own flip or truncation).
#pragma once

#include <cstddef>
#include <cstdint>

#include "element_encoder.h"
#include "output_stream.h"

namespace vnexport {

struct DesignPoint {
    std::int32_t x, y;
};

// The points of one polygon call, by index; the sink converts them on the way.
class PointSource {
public:
    virtual std::size_t Count() const = 0;
    virtual DesignPoint At(std::size_t index) const = 0;

protected:
    ~PointSource() = default;
};

// Vertices per element: a line string holds at most 101, a shape at most 100 points
// plus its closing vertex.
constexpr std::size_t kMaxLineStringPoints = 101;
constexpr std::size_t kMaxShapePoints = 100;

// The most points one polygon call takes: more would overflow the 32-bit byte size of
// its vertex buffer.
constexpr std::int64_t kMaxPolygonPoints = (0x7FFFFFFF - 46) / 8;

// Checks a polygon call's count (0 to kMaxPolygonPoints) and, when there are points, its
// array; S_OK with nothing to write when the count is 0.
HRESULT CheckPolygon(std::int32_t count, const void* points);
// Checks a poly-polygon call's ring counts before any point is read: none negative, their
// sum within kMaxPolygonPoints, the point array present when the sum is not 0. The sum
// lands in `total`.
HRESULT CheckRings(std::int32_t rings, const std::int32_t* pointsPerRing, const void* points,
                   std::int64_t* total);

// One line element (type 3) from a to b.
HRESULT WriteLine(OutputStream& out, const DrawingState& state, DesignPoint a, DesignPoint b);

// Unfilled: line strings of at most 101 points, each after the first starting at the last
// point of the one before, so no segment is lost. Filled: shapes of at most 100 points,
// each closed on its own first point, with a fill-colour linkage of the current colour.
// Stops at the first failed write and answers it.
HRESULT WritePolygon(OutputStream& out, const DrawingState& state, const PointSource& points,
                     bool filled);

} // namespace vnexport
