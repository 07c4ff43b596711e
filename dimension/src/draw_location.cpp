// Location dimensions: every later point measured from point 0. Kind 3 (single) puts all
// its dimensions on one line; kind 4 (stacked), and linear elements marked as stacked, put
// each further one a stack offset further out. Arrowheads only; the value as decimals (or,
// stacked, as a fraction) or a stored text as it stands.
#include <cstring>

#include "dgn_parser.h"
#include "dimension_element.h"
#include "dimension_span.h"
#include "dimension_text.h"

namespace {

using namespace dimlayout;
using dimspan::Chain;

// The text of the dimension ending at `end`, for value v; the characters its width counts.
std::size_t LocationText(const Chain& c, const DgnDimensionPoint& end, double v, bool stacked,
                         char* text) {
    if (end.HasText()) {
        CDgnParser::GetDimensionString(c.d.Element(), end.stringOffset, text, kTextBytes);
        return std::strlen(text);
    }
    const unsigned accuracy = c.d.Accuracy();
    if (stacked && !c.d.Flag(kFlagAltAccuracy) && accuracy >= 2 && accuracy <= 32) {
        CDgnParser::FormatFraction(text, kTextBytes, v, static_cast<int>(accuracy));
        dimspan::FractionsForFont(c, text, kTextBytes);
    } else
        dimtext::FormatValue(v, c.decimals, text, kTextBytes);
    return dimspan::FinishValueText(c, text);
}

// 1 when a point does not resolve (the dimensions before it stay drawn), else 0.
int DrawLocation(CDgnParser& parser, const DgnElementView& e, CDgnScaleContext& sc,
                 const double m[9], bool stacked) {
    const DgnDimensionView d(e);
    const Chain c = dimspan::MakeChain(parser, sc, d, m);
    const DgnDimensionPoint origin = d.Point(0);
    double P0[3], base[3], Pi[3];
    if (!parser.ResolveDimensionPoint(origin, P0)) return 1;
    for (int k = 0; k < 3; ++k)
        base[k] = P0[k];
    // The dimension line lies on the side of h's sign, and stacked lines step further out
    // on that side.
    double h = origin.offset;
    const double stackStep = d.StackOffset() != 0 ? d.StackOffset() : d.MinLeader();
    const int n = d.PointCount();
    for (int i = 1; i < n; ++i) {
        const DgnDimensionPoint end = d.Point(i);
        if (!parser.ResolveDimensionPoint(end, Pi)) return 1;
        dimspan::Span s;
        if (dimspan::DrawSpan(c, origin, end, P0, Pi, h, 0, s)) {
            // Kind 3 places its text from the previous point along x, from point 0 along y.
            const double from[3] = {base[0], P0[1], base[2]};
            char text[kTextBytes];
            const std::size_t characters =
                LocationText(c, end, s.f.L / c.unit * c.scale, stacked, text);
            dimspan::DrawSpanText(c, s, from, end.offset, h, text,
                                  static_cast<double>(characters) * d.TextWidth());
        }
        if (stacked)
            h += h < 0.0 ? -stackStep : stackStep;
        else
            for (int k = 0; k < 3; ++k)
                base[k] = Pi[k];
    }
    return 0;
}

} // namespace

int CDgnParser::DrawLocationDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]) {
    return DrawLocation(*this, e, sc, m, false);
}

int CDgnParser::DrawStackedLocationDimension(const DgnElementView& e, CDgnScaleContext& sc,
                                             double m[9]) {
    return DrawLocation(*this, e, sc, m, true);
}
