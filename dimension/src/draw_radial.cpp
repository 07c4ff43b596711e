// Radial dimensions of circles and arcs, from the centre (point 0), a point on the circle
// (point 1) and the text point (point 2): kind 11 the radius on a leader from the circle,
// kind 12 the diameter after a diameter symbol, kind 17 the radius on a line from the
// centre, kind 18 the diameter on a line across the circle. They work in the plane of
// their points.
#include <cmath>
#include <cstring>

#include "dgn_parser.h"
#include "dgn_text.h"
#include "dimension_element.h"
#include "dimension_geometry.h"
#include "dimension_span.h"
#include "dimension_text.h"

namespace {

using namespace dimlayout;
using dimgeom::kPi;
using dimgeom::kTwoPi;
using dimspan::Chain;

// The built-in font's diameter glyph, in the font number dimensions use for their signs.
constexpr int kSymbolFont = 1000;
constexpr char kDiameterSign[] = "\xB4";

enum class Radial { Radius, Diameter, RadiusExtended, DiameterExtended };

// Point i resolved; a point marked relative (flag bits 1-2) is added to the centre.
bool ResolveRadialPoint(const CDgnParser& parser, const DgnDimensionPoint& p, const double V[3],
                        double q[3]) {
    if (!parser.ResolveDimensionPoint(p, q)) return false;
    if (p.flags & kPointRelative)
        for (int k = 0; k < 3; ++k)
            q[k] += V[k];
    return true;
}

// The text for value v; the characters its width counts.
std::size_t RadialText(const Chain& c, Radial kind, const DgnDimensionPoint& centre, double v,
                       char* text) {
    switch (kind) {
    case Radial::Radius:
    case Radial::RadiusExtended: {
        // "R" and the number; an untrimmed text counts the number alone.
        char number[kTextBytes];
        dimtext::FormatValue(v, c.decimals, number, sizeof number);
        dimtext::Copy(text, kTextBytes, "R");
        dimtext::Append(text, kTextBytes, number);
        if (c.d.Flag(kFlagKeepZeros)) return std::strlen(number);
        TrimNumberText(text);
        return std::strlen(text);
    }
    case Radial::Diameter:
        if (centre.HasText()) {
            CDgnParser::GetDimensionString(c.d.Element(), centre.stringOffset, text, kTextBytes);
            dimspan::PutValueAtStar(c, v, text, kTextBytes);
            return std::strlen(text);
        }
        break;
    case Radial::DiameterExtended:
        break;
    }
    dimspan::FormatDecimal(c, v, text, kTextBytes);
    return std::strlen(text);
}

// The diameter symbol in front of a kind-12 text: a symbol font block's character in its
// font, else a symbol block's character in the element's font, else the diameter glyph.
void DrawDiameterSymbol(const Chain& c, const double origin[3], const double tm[9]) {
    const DgnDimensionView& d = c.d;
    char symbol[2] = {'\0', '\0'};
    int font = kSymbolFont;
    std::uint8_t fontBlock[kSymbolFontBlockBytes], block[kSymbolBlockBytes];
    if (CDgnParser::FindSymbolFontBlock(d.Element(), fontBlock)) {
        symbol[0] = static_cast<char>(fontBlock[2]); // 0 draws nothing in the glyph's place
        font = fontBlock[3];
    } else if (CDgnParser::FindSymbolBlock(d.Element(), block) && block[4] != 0) {
        symbol[0] = static_cast<char>(block[4]);
        font = static_cast<int>(d.Font());
    } else {
        dimtext::Copy(symbol, sizeof symbol, kDiameterSign);
    }
    c.parser.DrawStrokeText(c.sc, origin, tm, d.TextWidth(), d.TextHeight(), font, symbol);
}

// 1 when a point does not resolve, else 0. Nothing is drawn with fewer than three points.
int DrawRadial(CDgnParser& parser, const DgnElementView& e, CDgnScaleContext& sc, const double m[9],
               Radial kind) {
    const DgnDimensionView d(e);
    if (d.PointCount() < 3) return 0;
    const DgnDimensionPoint centre = d.Point(0);
    double V[3], P1[3], P2[3];
    if (!parser.ResolveDimensionPoint(centre, V) ||
        !ResolveRadialPoint(parser, d.Point(1), V, P1) ||
        !ResolveRadialPoint(parser, d.Point(2), V, P2))
        return 1;
    const Chain c = dimspan::MakeChain(parser, sc, d, m);
    const bool diameter = kind == Radial::Diameter || kind == Radial::DiameterExtended;
    const double r = std::sqrt(CDgnParser::Square(P1[0] - V[0]) + CDgnParser::Square(P1[1] - V[1]));
    char text[kTextBytes];
    const std::size_t characters =
        RadialText(c, kind, centre, (diameter ? 2.0 * r : r) / c.unit * c.scale, text);
    const double w = static_cast<double>(characters) * d.TextWidth();

    // The text runs along the direction from the centre to the text point, read left to
    // right: ending at the text point, or, turned, starting there.
    const double theta = std::atan2(P2[1] - V[1], P2[0] - V[0]);
    double t = theta <= 0.0 ? theta + kTwoPi : theta;
    double tm[9];
    const bool endAnchored = !dimgeom::ReadableDirection(t, tm);
    double x = 0.0;
    if (endAnchored) x = kind == Radial::Diameter ? -(w + d.TextWidth()) : -w;
    double o[3];
    dimgeom::Apply(tm, x, d.TextLift(), 0.0, o);

    // Leaders and arrowheads, C where the direction to the text point meets the circle.
    const double C[3] = {V[0] + r * std::cos(theta), V[1] + r * std::sin(theta), V[2]};
    const double size = d.TerminatorSize();
    const int style = d.ArrowStyle();
    switch (kind) {
    case Radial::Radius:
    case Radial::Diameter:
        CDgnParser::DrawSegment(sc, C[0], C[1], 0.0, P2[0], P2[1], 0.0);
        CDgnParser::DrawArrowhead(sc, C[0], C[1], 0.0, size, theta, style);
        break;
    case Radial::RadiusExtended: {
        const double reach =
            std::sqrt(CDgnParser::Square(P2[0] - V[0]) + CDgnParser::Square(P2[1] - V[1]));
        dimspan::Segment(c, V, r > reach ? C : P2);
        CDgnParser::DrawArrowhead(sc, C[0], C[1], 0.0, size, theta + kPi, style);
        break;
    }
    case Radial::DiameterExtended: {
        const double C2[3] = {V[0] + r * std::cos(theta + kPi), V[1] + r * std::sin(theta + kPi),
                              V[2]};
        dimspan::Segment(c, C2, P2);
        CDgnParser::DrawArrowhead(sc, C[0], C[1], 0.0, size, theta + kPi, style);
        CDgnParser::DrawArrowhead(sc, C2[0], C2[1], 0.0, size, theta, style);
        break;
    }
    }

    dimspan::UseTextColors(c); // the element colour is not sent back
    double origin[3] = {P2[0] + o[0], P2[1] + o[1], P2[2]};
    if (kind == Radial::Diameter) {
        DrawDiameterSymbol(c, origin, tm);
        double step[3];
        dimgeom::Apply(tm, d.TextWidth(), 0.0, 0.0, step);
        dimspan::Add(origin, step, origin);
    }
    parser.DrawStrokeText(sc, origin, tm, d.TextWidth(), d.TextHeight(), static_cast<int>(d.Font()),
                          text);
    return 0;
}

} // namespace

int CDgnParser::DrawRadiusDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]) {
    return DrawRadial(*this, e, sc, m, Radial::Radius);
}

int CDgnParser::DrawDiameterDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]) {
    return DrawRadial(*this, e, sc, m, Radial::Diameter);
}

int CDgnParser::DrawRadiusExtendedDimension(const DgnElementView& e, CDgnScaleContext& sc,
                                            double m[9]) {
    return DrawRadial(*this, e, sc, m, Radial::RadiusExtended);
}

int CDgnParser::DrawDiameterExtendedDimension(const DgnElementView& e, CDgnScaleContext& sc,
                                              double m[9]) {
    return DrawRadial(*this, e, sc, m, Radial::DiameterExtended);
}
