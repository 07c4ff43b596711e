// Linear dimensions (kinds 1 and 2): a chain of dimensions between consecutive points that
// share one dimension line, each with two witness lines, the dimension line, terminators
// inside or outside, and its value as decimals, a fraction or feet and inches; a stored
// text may replace the value or hold it at a `*`; a tolerance or limits may follow.
#include <cmath>
#include <cstring>

#include "dgn_numbers.h"
#include "dgn_parser.h"
#include "dgn_text.h"
#include "dimension_element.h"
#include "dimension_geometry.h"
#include "dimension_text.h"
#include "geometry.h"

namespace {

using namespace dimlayout;
using dimgeom::kPi;

// Font of the diameter and plus-minus signs: the built-in font holds both.
constexpr int kSymbolFont = 1000;
constexpr char kDiameterSign[] = "\xB4";
constexpr char kPlusMinusSign[] = "\x80";

// What every segment of one element shares.
struct Chain {
    CDgnParser& parser;
    CDgnScaleContext& sc;
    const DgnDimensionView& d;
    const double* m;
    double unit;  // UORs per master unit, as a divisor
    double scale; // of displayed lengths
    int decimals;
};

void Add(const double a[3], const double b[3], double out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + b[i];
}

void Segment(const Chain& c, const double a[3], const double b[3]) {
    CDgnParser::DrawSegment(c.sc, a[0], a[1], a[2], b[0], b[1], b[2]);
}

void Text(const Chain& c, const double origin[3], const double tm[9], double width, double height,
          int font, const char* text) {
    c.parser.DrawStrokeText(c.sc, origin, tm, width, height, font, text);
}

// The value formatted with the element's decimals, trimmed unless flag bit 4 keeps zeros.
void FormatDecimal(const Chain& c, double v, char* out, std::size_t size) {
    dimtext::FormatValue(v, c.decimals, out, size);
    if (!c.d.Flag(kFlagKeepZeros)) TrimNumberText(out);
}

// The segment's text for value v into text (and a second stored text into second); the
// number of characters its width counts.
std::size_t SegmentText(const Chain& c, const DgnDimensionPoint& end, double v, char* text,
                        char* second) {
    const DgnElementView& e = c.d.Element();
    if (end.HasText()) {
        std::size_t length = 0;
        CDgnParser::GetDimensionString(e, end.stringOffset, text, kTextBytes, &length);
        if (end.flags & kPointSecondText)
            CDgnParser::GetDimensionString(e, end.stringOffset + static_cast<int>(length) + 1,
                                           second, kTextBytes);
        if (char* star = std::strchr(text, '*')) {
            char after[kTextBytes], value[kTextBytes];
            dimtext::Copy(after, sizeof after, star + 1);
            *star = '\0';
            FormatDecimal(c, v, value, sizeof value);
            dimtext::Append(text, kTextBytes, value);
            dimtext::Append(text, kTextBytes, after);
        }
        return std::strlen(text);
    }

    const unsigned accuracy = c.d.Accuracy();
    const bool units = c.d.Flag(kFlagUnits);
    if (!c.d.Flag(kFlagAltAccuracy) && accuracy >= 1 && accuracy <= 32) {
        if (units && (c.d.UnitFlags() & kUnitFeetInches))
            c.parser.FormatFeetInches(text, kTextBytes, v, static_cast<int>(accuracy),
                                      (c.d.UnitFlags() & kUnitDashSeparator) != 0);
        else
            CDgnParser::FormatFraction(text, kTextBytes, v, static_cast<int>(accuracy));
        if (units && (c.d.UnitFlags() & kUnitInchMark)) dimtext::AppendChar(text, kTextBytes, '"');
    } else {
        dimtext::FormatValue(v, c.decimals, text, kTextBytes);
    }
    // An untrimmed text counts one character fewer than it has.
    if (c.d.Flag(kFlagKeepZeros)) return std::strlen(text) > 0 ? std::strlen(text) - 1 : 0;
    TrimNumberText(text);
    return std::strlen(text);
}

// A tolerance after the text: plus-minus one value, or the lower and upper one stacked.
void DrawTolerance(const Chain& c, const double P[3], const double T[3], const double G[3],
                   const double tm[9], double w) {
    std::uint8_t block[kToleranceBlockBytes];
    if (!CDgnParser::FindToleranceBlock(c.d.Element(), block)) return;
    const DgnElementView b(block, kToleranceBlockBytes / 2, kToleranceBlockBytes / 2);
    const std::int32_t lower = b.Int32LEAt(kTolLower), upper = b.Int32LEAt(kTolUpper);
    const double lo = lower != 0 ? -static_cast<double>(lower) / c.unit : 0.0;
    const double hi = upper != 0 ? upper / c.unit : 0.0;
    const double tw = b.Int32LEAt(kTolWidth), th = b.Int32LEAt(kTolHeight);
    const int font = b.Byte(kTolFont);
    char text[kTextBytes];
    double at[3], step[3];

    if (std::fabs(lo) == std::fabs(hi)) {
        dimgeom::Apply(tm, w, 0.0, 0.0, step);
        Add(G, step, at);
        Text(c, at, tm, tw, th, kSymbolFont, kPlusMinusSign);
        dimgeom::Apply(tm, tw, 0.0, 0.0, step);
        Add(at, step, at);
        dimtext::FormatValue(std::fabs(lo), 4, text, sizeof text);
        Text(c, at, tm, tw, th, font, text);
        return;
    }
    // The halvings are those of 32-bit integers; the sums are taken in doubles.
    const double lift = c.d.TextLift(), height = c.d.TextHeight() / 2;
    const double margin = c.d.TextMargin() / 2;
    const struct {
        double y;
        std::int32_t stored;
        double value;
        bool plus;
    } lines[2] = {{lift + height - margin - th, lower, lo, false},
                  {lift + margin + height, upper, hi, hi > 0.0}};
    for (const auto& line : lines) {
        if (line.stored == 0) {
            dimtext::Copy(text, sizeof text, " 0");
        } else {
            text[0] = '\0';
            if (line.plus) dimtext::AppendChar(text, sizeof text, '+');
            char value[kTextBytes];
            dimtext::FormatValue(line.value, 4, value, sizeof value);
            dimtext::Append(text, sizeof text, value);
        }
        TrimNumberText(text);
        dimgeom::Apply(tm, w, line.y, 0.0, step);
        const double origin[3] = {P[0] + T[0] + step[0], P[1] + T[1] + step[1], P[2]};
        Text(c, origin, tm, tw, th, font, text);
    }
}

// Terminators at the dimension line's ends S and E: inside the witness lines, or outside
// them on stubs when the text (w0 wide) and two leaders do not fit.
void DrawTerminators(const Chain& c, const dimgeom::WitnessFrame& f, double ang, double w0) {
    const double size = c.d.TerminatorSize(), leader = c.d.MinLeader();
    const int style = c.d.ArrowStyle();
    const double* S = f.S;
    const double* E = f.E;
    if (w0 + 2.0 * leader > f.L) {
        const double s2[3] = {S[0] + leader * std::cos(ang + kPi),
                              S[1] + leader * std::sin(ang + kPi), S[2]};
        const double e2[3] = {E[0] + leader * std::cos(ang), E[1] + leader * std::sin(ang), E[2]};
        Segment(c, S, s2);
        Segment(c, E, e2);
        CDgnParser::DrawArrowhead(c.sc, S[0], S[1], S[2], size, ang - kPi, style);
        CDgnParser::DrawArrowhead(c.sc, E[0], E[1], E[2], size, ang, style);
        if (c.d.Flag(kFlagLineBetweenOutside)) Segment(c, S, E);
        return;
    }
    Segment(c, S, E);
    const std::uint16_t kinds = c.d.TerminatorFlags();
    if (((kinds >> kFirstTerminatorShift) & 7u) == kTerminatorStroke)
        CDgnParser::DrawStrokeTerminator(c.sc, S[0], S[1], S[2], size, ang);
    else
        CDgnParser::DrawArrowhead(c.sc, S[0], S[1], S[2], size, ang, style);
    if (((kinds >> kSecondTerminatorShift) & 7u) == kTerminatorStroke)
        CDgnParser::DrawStrokeTerminator(c.sc, E[0], E[1], E[2], size, ang - kPi);
    else
        CDgnParser::DrawArrowhead(c.sc, E[0], E[1], E[2], size, ang - kPi, style);
}

// The segment's text for a dimension line of length L, at the point's offset along the
// line and read left to right: a diameter sign, the text or the limits, a tolerance, and
// an underline.
void DrawSegmentText(const Chain& c, const DgnDimensionPoint& end, const double P[3], double L,
                     bool flip, const double tm[9], double h) {
    const DgnDimensionView& d = c.d;
    char text[kTextBytes], second[kTextBytes] = "";
    const std::size_t characters = SegmentText(c, end, L / c.unit * c.scale, text, second);
    double w = static_cast<double>(characters) * d.TextWidth();
    const double textX = end.offset;
    double T[3], lift[3];
    dimgeom::Apply(c.m, flip ? textX + w : textX, h, 0.0, T);
    dimgeom::Apply(tm, 0.0, d.TextLift(), 0.0, lift);
    double G[3] = {P[0] + T[0] + lift[0], P[1] + T[1] + lift[1], P[2]};
    const bool textColor = (d.TextFlags() & kTextInTextColor) != 0;
    if (textColor) {
        c.parser.SetLineColor(c.sc, d.TextColor(), d.Level());
        c.parser.SetFillColor(c.sc, d.TextColor(), d.Level());
    }
    const double width = d.TextWidth(), height = d.TextHeight();
    if (d.TerminatorFlags() & kTerminatorDiameter) {
        Text(c, G, tm, width, height, kSymbolFont, kDiameterSign);
        double step[3];
        dimgeom::Apply(tm, width, 0.0, 0.0, step);
        Add(G, step, G);
        w += width;
    }
    const int font = static_cast<int>(d.Font());
    if (d.Flag(kFlagTolerance) && d.Flag(kFlagLimits) && second[0] != '\0') {
        Text(c, G, tm, width, height, font, second);
        double up[3];
        dimgeom::Apply(tm, 0.0, height + d.TextLift(), 0.0, up);
        const double above[3] = {G[0] + up[0], G[1] + up[1], G[2]};
        Text(c, above, tm, width, height, font, text);
    } else {
        Text(c, G, tm, width, height, font, text);
    }
    if (d.Flag(kFlagTolerance) && !d.Flag(kFlagLimits)) DrawTolerance(c, P, T, G, tm, w);
    if (textColor) {
        c.parser.SetLineColor(c.sc, d.Color(), d.Level());
        c.parser.SetFillColor(c.sc, d.Color(), d.Level());
    }
    if (d.Flags2() & kFlags2Underline) {
        double u[3], rise[3];
        dimgeom::Apply(tm, w, 0.0, 0.0, u);
        dimgeom::Apply(tm, 0.0, d.TextLift() * 0.5, 0.0, rise);
        const double ua[3] = {P[0] + T[0] + rise[0], P[1] + T[1] + rise[1], P[2]};
        const double ub[3] = {ua[0] + u[0], ua[1] + u[1], P[2]};
        Segment(c, ua, ub);
    }
}

// The distance of the segment's dimension line from Q, which the next segment measures
// from: negative when the line passes between P and Q. Unchanged when there is no line.
double CarriedOffset(const Chain& c, const double P[3], const double Q[3], double a,
                     const dimgeom::WitnessFrame& f, double h) {
    double line[3], K[2];
    dimgeom::Apply(c.m, 0.0, h, 0.0, line);
    const double A[2] = {P[0] + line[0], P[1] + line[1]};
    if (!dimgeom::MeetingPoint(A, a, Q, f.a2, false, K)) return h;
    const double carried = dgn::ToDesignUnits(
        std::sqrt(CDgnParser::Square(Q[0] - K[0]) + CDgnParser::Square(Q[1] - K[1])));
    const auto between = [](double v, double p, double q) {
        return (v > p && v < q) || (v < p && v > q);
    };
    if ((std::fabs(a) < 0.001 && between(f.S[1], P[1], Q[1])) ||
        (std::fabs(a) == dimgeom::kHalfPi && between(f.S[0], P[0], Q[0])))
        return -carried;
    return carried;
}

// One dimension from P to Q with its dimension line at h from P; h becomes the distance of
// the same line from Q, for the next segment.
void DrawSegmentDimension(const Chain& c, const DgnDimensionPoint& start,
                          const DgnDimensionPoint& end, const double P[3], const double Q[3],
                          double& h) {
    const DgnDimensionView& d = c.d;
    c.parser.SetLineColor(c.sc, d.Color(), d.Level());
    const dimgeom::Axis axis = dimgeom::DimensionAxis(c.m);
    // The value's provisional text, untrimmed, decides where the terminators go.
    char provisional[kTextBytes];
    const double L0 =
        dimgeom::ProvisionalLength(axis.deg, std::fabs(Q[0] - P[0]), std::fabs(Q[1] - P[1]));
    dimtext::FormatValue(L0 / c.unit * c.scale, c.decimals, provisional, sizeof provisional);
    const double w0 = (static_cast<double>(std::strlen(provisional)) - 1.0) * d.TextWidth();

    double a = axis.a, tm[9];
    const bool flip = dimgeom::ReadableDirection(a, tm);
    const double extension = d.WitnessExtension();
    dimgeom::WitnessFrame f;
    if (!dimgeom::BuildWitnessFrame(c.m, P, Q, a, d.WitnessOffset(),
                                    h < 0.0 ? h - extension : h + extension, extension, f))
        return; // the dimension line would run along the witness lines: nothing to draw

    double from[3], to[3];
    if (!(start.flags & kPointNoWitness)) {
        Add(P, f.W, from);
        Add(P, f.O, to);
        Segment(c, from, to);
    }
    DrawTerminators(c, f, axis.deg * kPi / 180.0, w0);
    // When the dimension line passes between the points, the second witness line reaches
    // across it from the other side: its extension turns back over the line, towards P's
    // side of it (downwards along M's y axis for a line above P, upwards for one below).
    const int crosses = LineCrossesSegment(P, Q, f.S, f.E);
    double v[3];
    dimgeom::Apply(c.m, 0.0, (h < 0.0 ? 2.0 : -2.0) * crosses * extension, 0.0, v);
    if (!(end.flags & kPointNoWitness)) {
        Add(Q, f.W, from);
        Add(f.K, v, to);
        Segment(c, from, to);
    }
    DrawSegmentText(c, end, P, f.L, flip, tm, h);
    h = CarriedOffset(c, P, Q, a, f, h);
}

} // namespace

int CDgnParser::DrawLinearDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]) {
    const DgnDimensionView d(e);
    if (d.TerminatorFlags() & kTerminatorStacked) return DrawDimensionPending(e, sc, m);
    const int n = d.PointCount();
    if (n < 2) return 0;

    // Every point the chain draws is resolved before anything is drawn, so an element that
    // has to wait is queued whole and drawn once, at the flush. A segment of zero length
    // ends the chain: the points after it are not needed.
    double points[kMaxPoints][3];
    int count = 0;
    for (; count < n; ++count) {
        if (!ResolveDimensionPoint(d.Point(count), points[count])) {
            DeferDimension(e);
            return 0;
        }
        if (count > 0 && points[count][0] == points[count - 1][0] &&
            points[count][1] == points[count - 1][1])
            break;
    }

    const Chain chain{*this,
                      sc,
                      d,
                      m,
                      dimgeom::UnitDivisor(uorPerMaster),
                      d.Scale(),
                      dimtext::AccuracyDecimals(d.FormatAccuracy())};
    double h = d.Point(0).offset;
    for (int i = 0; i + 1 < count; ++i)
        DrawSegmentDimension(chain, d.Point(i), d.Point(i + 1), points[i], points[i + 1], h);
    return 0;
}
