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
#include "dimension_span.h"
#include "dimension_text.h"
#include "geometry.h"

namespace {

using namespace dimlayout;
using dimspan::Add;
using dimspan::Chain;

// Font of the diameter and plus-minus signs: the built-in font holds both.
constexpr int kSymbolFont = 1000;
constexpr char kDiameterSign[] = "\xB4";
constexpr char kPlusMinusSign[] = "\x80";

void Text(const Chain& c, const double origin[3], const double tm[9], double width, double height,
          int font, const char* text) {
    c.parser.DrawStrokeText(c.sc, origin, tm, width, height, font, text);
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
        dimspan::PutValueAtStar(c, v, text, kTextBytes);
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
        dimspan::FractionsForFont(c, text, kTextBytes);
        if (units && (c.d.UnitFlags() & kUnitInchMark)) dimtext::AppendChar(text, kTextBytes, '"');
    } else {
        dimtext::FormatValue(v, c.decimals, text, kTextBytes);
    }
    return dimspan::FinishValueText(c, text);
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
    dimspan::UseTextColors(c);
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
    dimspan::RestoreColors(c);
    if (d.Flags2() & kFlags2Underline) {
        const double anchor[3] = {P[0] + T[0], P[1] + T[1], P[2]};
        dimspan::DrawUnderline(c, anchor, tm, w);
    }
}

// One dimension from P to Q with its dimension line at h from P; h becomes the distance of
// the same line from Q, for the next segment.
void DrawSegmentDimension(const Chain& c, const DgnDimensionPoint& start,
                          const DgnDimensionPoint& end, const double P[3], const double Q[3],
                          double& h) {
    c.parser.SetLineColor(c.sc, c.d.Color(), c.d.Level());
    dimspan::Span s;
    if (!dimspan::DrawSpan(c, start, end, P, Q, h, c.d.TerminatorFlags(), s)) return;
    DrawSegmentText(c, end, P, s.f.L, s.flip, s.tm, h);
    h = dimspan::CarriedOffset(c, P, Q, s, h);
}

} // namespace

int CDgnParser::DrawLinearDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]) {
    const DgnDimensionView d(e);
    if (d.TerminatorFlags() & kTerminatorStacked) return DrawStackedLocationDimension(e, sc, m);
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

    const Chain chain = dimspan::MakeChain(*this, sc, d, m);
    double h = d.Point(0).offset;
    for (int i = 0; i + 1 < count; ++i)
        DrawSegmentDimension(chain, d.Point(i), d.Point(i + 1), points[i], points[i + 1], h);
    return 0;
}
