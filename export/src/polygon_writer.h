// Polygons and poly-polygons as the elements that hold them: the piece rules for long
// outlines, complex shapes for filled boundaries beyond one shape, and grouped-hole cells
// for filled areas with holes. Every point is checked before anything is written.
#pragma once

#include <cstdint>

#include "element_writer.h"
#include "platform/types.h"

namespace vnexport {

// The most points one polygon call takes: more would overflow the 32-bit byte size of
// its vertex buffer.
constexpr std::int64_t kMaxPolygonPoints = (0x7FFFFFFF - 46) / 8;

// The most points of one complex boundary, its closing point included: a reader collects
// a complex shape's points in 4,096 entries, and takes a component only while the points
// held and the component's own (its repeated joint among them) stay below that.
constexpr std::size_t kMaxComplexPoints = 4094;
// The most words of a grouped-hole cell's components: its length word counts them with
// the 27 words of its header after the first 19, in 16 bits.
constexpr std::size_t kMaxCellComponentWords = 0xFFFF - (kCellHeaderWords - DGN_CELL_FIXED_WORDS);

// Checks a polygon call's count (0 to kMaxPolygonPoints) and, when there are points, its
// array; S_OK with nothing to write when the count is 0.
HRESULT CheckPolygon(LONG count, const void* points);
// Checks a poly-polygon call's ring counts before any point is read: none negative, their
// sum within kMaxPolygonPoints, the point array present when the sum is not 0. The sum
// lands in `total`.
HRESULT CheckRings(LONG rings, const LONG* pointsPerRing, const void* points, std::int64_t* total);

// One polygon. A polygon whose points are all one point is a line from that point to
// itself. Unfilled: one line string, or line strings of at most 101 points, each after the
// first starting at the last point of the one before, none of them ending on repeats of
// its last point. Filled: one shape of up to 100 points closed on its first, with a
// fill-colour linkage of the current colour; a longer boundary is one complex shape of
// such line strings, closed on its first point, the fill-colour linkage on its header
// (E_INVALIDARG beyond kMaxComplexPoints). A point that does not convert answers
// E_INVALIDARG; then nothing is written. Stops at the first failed write and answers it.
HRESULT WritePolygon(OutputStream& out, const DrawingState& state, const PointSource& points,
                     bool filled);

// `rings` rings of `pointsPerRing` points each, one after another in `points` (counts
// checked by CheckRings). Unfilled, or filled with one ring of area: each ring as
// WritePolygon writes it. Filled with more rings of area: one grouped-hole cell whose first
// ring is the filled outer boundary and whose other rings are holes, each a shape or a
// complex shape (E_INVALIDARG when they do not fit the cell). Rings that are one point
// are lines of that point after the area, rings of no points are passed over. Every
// point is checked before anything is written.
HRESULT WritePolyPolygon(OutputStream& out, const DrawingState& state, const PointSource& points,
                         const LONG* pointsPerRing, LONG rings, bool filled);

} // namespace vnexport
