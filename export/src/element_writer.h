// The elements the vector sinks write, each encoded in one buffer and written with one
// call: lines, line strings, shapes, complex shape headers and the headers of grouped-hole
// cells. The points reach them already as design units (after the sink's own flip or
// truncation) and already checked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "element_encoder.h"
#include "output_stream.h"

namespace vnexport {

struct DesignPoint {
    std::int32_t x, y;
};

inline bool operator==(DesignPoint a, DesignPoint b) {
    return a.x == b.x && a.y == b.y;
}
inline bool operator!=(DesignPoint a, DesignPoint b) {
    return !(a == b);
}

// The points of one polygon call, by index; the sink converts them on the way.
class PointSource {
public:
    virtual std::size_t Count() const = 0;
    // Point `index` as design units; false when one of its coordinates is not finite or
    // does not fit 32 bits once converted.
    virtual bool Get(std::size_t index, DesignPoint* out) const = 0;

    // Point `index` of a source whose points have all been checked.
    DesignPoint At(std::size_t index) const {
        DesignPoint p{0, 0};
        Get(index, &p);
        return p;
    }

protected:
    ~PointSource() = default;
};

// Vertices per element: a line string holds at most 101, a shape at most 100 points
// plus its closing vertex.
constexpr std::size_t kMaxLineStringPoints = 101;
constexpr std::size_t kMaxShapePoints = 100;

// Words of the elements, header words included.
constexpr std::size_t kLineStringBaseWords = DGN_WORD_VERTICES; // header and vertex count
constexpr std::size_t kWordsPerVertex = DGN_WORDS_PER_VERTEX_2D;
constexpr std::size_t kFillLinkageWords = 8;
// A complex shape header: the graphic header, the components' length and count, and four
// attribute words, as complex headers carry them; then its fill linkage, if any.
constexpr std::size_t kComplexHeaderWords = DGN_COMPLEX_HEADER_WORDS;
// A 2-D cell header.
constexpr std::size_t kCellHeaderWords = DGN_CELL_HEADER_WORDS_2D;

// How an area element stands in the file: filled (it carries a fill-colour linkage of the
// current colour), a hole of its group, a component of a cell or complex element.
struct AreaRole {
    bool filled;
    bool hole;
    bool component;
};

// One line element (type 3) from a to b.
HRESULT WriteLine(OutputStream& out, const DrawingState& state, DesignPoint a, DesignPoint b);

// One line string (type 4) of points [first, first + n), 1 <= n <= 101.
HRESULT WriteLineString(OutputStream& out, const DrawingState& state, const PointSource& points,
                        std::size_t first, std::size_t n, bool component);

// One shape (type 6) of the first n points (1 <= n <= 100), closed on its first point.
HRESULT WriteShape(OutputStream& out, const DrawingState& state, const PointSource& points,
                   std::size_t n, AreaRole role);

// The header of a complex shape (type 14) whose `components` elements take
// `componentWords` words and whose points span `extent`.
HRESULT WriteComplexShapeHeader(OutputStream& out, const DrawingState& state,
                                const ElementRange& extent, std::size_t componentWords,
                                std::size_t components, AreaRole role);

// The header of a grouped-hole cell (type 2) whose components take `componentWords`
// words and whose points span `extent`: the hole bit set, the drawing level in its level
// bits, the origin at the middle of the extent, neither turned nor scaled.
HRESULT WriteHoleCellHeader(OutputStream& out, const DrawingState& state,
                            const ElementRange& extent, std::size_t componentWords);

} // namespace vnexport
