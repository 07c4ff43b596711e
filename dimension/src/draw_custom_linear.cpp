// Custom linear dimensions (kind 15): a chain of dimensions between consecutive points on
// one dimension line, as the linear kinds draw it, with arrowheads only and a decimal value
// (or a stored text holding it at a `*`), after the symbol of a symbol block when there is
// one.
#include <cstring>

#include "dgn_parser.h"
#include "dimension_element.h"
#include "dimension_span.h"
#include "dimension_text.h"

namespace {

using namespace dimlayout;
using dimspan::Chain;

// The text of the segment ending at `end`, for value v; the characters its width counts.
std::size_t CustomText(const Chain& c, const DgnDimensionPoint& end, double v, char* text) {
    const DgnElementView& e = c.d.Element();
    std::size_t characters = 0;
    if (end.HasText()) {
        CDgnParser::GetDimensionString(e, end.stringOffset, text, kTextBytes);
        dimspan::PutValueAtStar(c, v, text, kTextBytes);
        characters = std::strlen(text);
    } else {
        dimtext::FormatValue(v, c.decimals, text, kTextBytes);
        characters = dimspan::FinishValueText(c, text);
    }
    std::uint8_t block[kSymbolBlockBytes];
    if (CDgnParser::FindSymbolBlock(e, block) && block[4] != 0) {
        char symbol[kTextBytes] = {static_cast<char>(block[4]), '\0'};
        dimtext::Append(symbol, sizeof symbol, text);
        dimtext::Copy(text, kTextBytes, symbol);
        characters = std::strlen(text);
    }
    return characters;
}

} // namespace

// 1 when a point does not resolve (the segments before it stay drawn), else 0.
int CDgnParser::DrawCustomLinearDimension(const DgnElementView& e, CDgnScaleContext& sc,
                                          double m[9]) {
    const DgnDimensionView d(e);
    const int n = d.PointCount();
    if (n < 2) return 0;
    const Chain c = dimspan::MakeChain(*this, sc, d, m);
    DgnDimensionPoint start = d.Point(0);
    double P[3], Q[3];
    if (!ResolveDimensionPoint(start, P)) return 1;
    // The dimension line lies on the side of h's sign, as the linear kinds draw it.
    double h = start.offset;
    for (int i = 1; i < n; ++i) {
        const DgnDimensionPoint end = d.Point(i);
        if (!ResolveDimensionPoint(end, Q)) return 1;
        dimspan::Span s;
        if (dimspan::DrawSpan(c, start, end, P, Q, h, 0, s)) {
            char text[kTextBytes];
            const std::size_t characters = CustomText(c, end, s.f.L / c.unit * c.scale, text);
            dimspan::DrawSpanText(c, s, P, end.offset, h, text,
                                  static_cast<double>(characters) * d.TextWidth());
            h = dimspan::CarriedOffset(c, P, Q, s, h);
        }
        start = end;
        for (int k = 0; k < 3; ++k)
            P[k] = Q[k];
    }
    return 0;
}
