// Angular dimensions: the angle at a vertex between two legs, shown as a dimension arc with
// arrowheads and the angle in degrees. Kind 5 (angle size) adds witness lines from the leg
// points to the arc and ends its value in "^"; kind 9 (angle lines) ends it in a degree
// sign and may use the alternate accuracy. Both work in the plane of their points.
#include <algorithm>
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
using dimgeom::kHalfPi;
using dimgeom::kPi;
using dimgeom::kTwoPi;

constexpr double kDegrees = 180.0 / kPi;
// The stub arcs of outside terminators are at most one turn long, however small the
// radius against the minimum leader.
constexpr double kMaxStubDegrees = 360.0;
// The decimals of an angle unless kind 9 takes its alternate accuracy.
constexpr int kAngleDecimals = 4;
constexpr char kSizeSign = '^';
constexpr char kResourceDegreeSign = '\xB0';
constexpr char kBuiltInDegreeSign = '\x7F'; // the built-in font's degree glyph

struct Leg {
    double deg;  // the leg's angle in [0, 360)
    double A[3]; // where it meets the dimension arc, at the vertex's depth
};

Leg MakeLeg(const double V[3], const double P[3], double r) {
    Leg leg;
    leg.deg = std::atan2(P[1] - V[1], P[0] - V[0]) * kDegrees;
    if (leg.deg < 0.0) leg.deg += 360.0;
    leg.A[0] = V[0] + r * std::cos(leg.deg / kDegrees);
    leg.A[1] = V[1] + r * std::sin(leg.deg / kDegrees);
    leg.A[2] = V[2];
    return leg;
}

void Arrowhead(const dimspan::Chain& c, const double at[3], double angle) {
    CDgnParser::DrawArrowhead(c.sc, at[0], at[1], 0.0, c.d.TerminatorSize(), angle,
                              c.d.ArrowStyle());
}

// 1 when a point does not resolve, else 0. Nothing is drawn with fewer than three points or
// a radius of 0 or less.
int DrawAngular(CDgnParser& parser, const DgnElementView& e, CDgnScaleContext& sc,
                const double m[9], bool lines) {
    const DgnDimensionView d(e);
    if (d.PointCount() < 3) return 0;
    const DgnDimensionPoint onEnd = d.Point(2);
    double V[3], P1[3], P2[3];
    if (!parser.ResolveDimensionPoint(d.Point(0), V) ||
        !parser.ResolveDimensionPoint(d.Point(1), P1) || !parser.ResolveDimensionPoint(onEnd, P2))
        return 1;
    const double r =
        std::sqrt(CDgnParser::Square(P1[0] - V[0]) + CDgnParser::Square(P1[1] - V[1])) +
        d.Point(1).offset;
    if (!(r > 0.0)) return 0;
    const dimspan::Chain c = dimspan::MakeChain(parser, sc, d, m);
    const Leg start = MakeLeg(V, P1, r), end = MakeLeg(V, P2, r);

    // The sweep counter-clockwise from the start leg; one that wraps through 0 degrees to
    // less than a half turn has its terminators outside and its text starting at the anchor.
    double sweep = end.deg - start.deg;
    bool outside = false, endAnchored = true;
    if (sweep < 0.0) {
        sweep += 360.0;
        if (sweep < 180.0) {
            outside = true;
            endAnchored = false;
        }
    }
    const double leader = d.MinLeader();
    if (2.0 * leader > sweep / kDegrees * r) outside = true;

    // Kind 5 centres its arcs on the vertex in whole units.
    const double cx = lines ? V[0] : std::trunc(V[0]), cy = lines ? V[1] : std::trunc(V[1]);
    const auto arc = [&](double fromDeg, double sweepDeg) {
        parser.StrokeArcOutline(sc, cx, cy, 0.0, r, r, fromDeg * DGN_DEG_TO_RAD,
                                sweepDeg * DGN_DEG_TO_RAD);
    };
    if (!outside || d.Flag(kFlagLineBetweenOutside)) arc(start.deg, sweep);
    if (outside) {
        const double stub = std::clamp(leader / r * kDegrees, -kMaxStubDegrees, kMaxStubDegrees);
        arc(start.deg - stub, stub);
        arc(end.deg, stub);
        Arrowhead(c, start.A, start.deg * DGN_DEG_TO_RAD + kPi + kHalfPi);
        Arrowhead(c, end.A, end.deg * DGN_DEG_TO_RAD + kTwoPi + kHalfPi);
    } else {
        const double toRadians = lines ? DGN_DEG_TO_RAD : 1.0 / kDegrees;
        Arrowhead(c, start.A, start.deg * toRadians + kHalfPi);
        Arrowhead(c, end.A, end.deg * toRadians + kPi + kHalfPi);
    }

    // The text: the sweep in degrees and its sign, along the chord from the end leg's
    // crossing to the start leg's, at the arc length of point 2's offset from the start.
    char text[kTextBytes];
    const int decimals = lines && d.Flag(kFlagAltAccuracy) ? c.decimals : kAngleDecimals;
    dimtext::FormatValue(sweep, decimals, text, sizeof text);
    if (!d.Flag(kFlagKeepZeros)) TrimNumberText(text);
    char sign = kSizeSign;
    if (lines) {
        sign = dimspan::ResourceFontDraws(parser, d) ? kResourceDegreeSign : kBuiltInDegreeSign;
    }
    dimtext::AppendChar(text, sizeof text, sign);
    const double w = static_cast<double>(std::strlen(text)) * d.TextWidth();

    const double along = start.deg / kDegrees + onEnd.offset / r;
    const double T[2] = {V[0] + r * std::cos(along), V[1] + r * std::sin(along)};
    double t = std::atan2(start.A[1] - end.A[1], start.A[0] - end.A[0]);
    if (t <= 0.0) t += kTwoPi;
    double tm[9];
    if (dimgeom::ReadableDirection(t, tm)) endAnchored = false;
    if (!lines && (d.TextFlags() & kTextInTextColor))
        parser.SetLineColor(sc, d.TextColor(), d.Level()); // the witness lines' colour too
    double o[3];
    dimgeom::Apply(tm, endAnchored ? -w : 0.0, d.TextLift(), 0.0, o);
    const double origin[3] = {T[0] + o[0], T[1] + o[1], 0.0};
    if (!lines) {
        dimspan::Segment(c, P1, start.A);
        dimspan::Segment(c, P2, end.A);
    }
    dimspan::UseTextColors(c); // the element colour is not sent back
    parser.DrawStrokeText(sc, origin, tm, d.TextWidth(), d.TextHeight(), static_cast<int>(d.Font()),
                          text);
    return 0;
}

} // namespace

int CDgnParser::DrawAngleSizeDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]) {
    return DrawAngular(*this, e, sc, m, false);
}

int CDgnParser::DrawAngleLinesDimension(const DgnElementView& e, CDgnScaleContext& sc,
                                        double m[9]) {
    return DrawAngular(*this, e, sc, m, true);
}
