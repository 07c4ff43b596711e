/*
 * Draws one dimension between two points: witness lines, dimension line, terminators and value
 * text, plus the number formatting they need. MakeChain fixes the unit divisor, scale and decimals
 * that the other functions read from the Chain. DrawSpan then fills a Span with the readable
 * angle, the text rotation and the witness frame. CarriedOffset and DrawSpanText read that Span,
 * so DrawSpan has to run first, and its frame counts only when it returned true.
 */
#include "dimension_span.h"

#include <cmath>
#include <cstring>

#include "dgn_numbers.h"
#include "dgn_parser.h"
#include "dgn_text.h"
#include "dimension_text.h"
#include "geometry.h"

namespace dimspan {

using namespace dimlayout;
using dimgeom::kPi;

namespace {

// Terminators at the dimension line's ends S and E: inside the witness lines, or outside
// them on stubs when the text (w0 wide) and two leaders do not fit.
void DrawTerminators(const Chain& c, const dimgeom::WitnessFrame& f, double ang, double w0,
                     std::uint16_t kinds) {
    const double size = c.d.TerminatorSize(), leader = c.d.MinLeader();
    const int style = c.d.ArrowStyle();
    const double* S = f.S;
    const double* E = f.E;
    // With w0 = 300, a leader of 100 and L = 450, 500 exceeds 450 and the terminators go outside.
    // This branch does not read kinds, so stroke terminators appear only inside.
    if (w0 + 2.0 * leader > f.L) {
        const double s2[3] = {S[0] + leader * std::cos(ang + kPi),
                              S[1] + leader * std::sin(ang + kPi), S[2]};
        const double e2[3] = {E[0] + leader * std::cos(ang), E[1] + leader * std::sin(ang), E[2]};
        Segment(c, S, s2);
        Segment(c, E, e2);
        // DrawArrowhead opens its wings from the tip along the given angle, so ang - pi lays them
        // over the stub, away from the dimension line. The inside case below uses the opposite
        // angles.
        CDgnParser::DrawArrowhead(c.sc, S[0], S[1], S[2], size, ang - kPi, style);
        CDgnParser::DrawArrowhead(c.sc, E[0], E[1], E[2], size, ang, style);
        if (c.d.Flag(kFlagLineBetweenOutside)) Segment(c, S, E);
        return;
    }
    Segment(c, S, E);
    // Three bits name each end's terminator: kinds = 0x10 gives 2, a stroke, at S, and 0x80 gives
    // 2 at E.
    if (((kinds >> kFirstTerminatorShift) & 7u) == kTerminatorStroke)
        CDgnParser::DrawStrokeTerminator(c.sc, S[0], S[1], S[2], size, ang);
    else
        CDgnParser::DrawArrowhead(c.sc, S[0], S[1], S[2], size, ang, style);
    if (((kinds >> kSecondTerminatorShift) & 7u) == kTerminatorStroke)
        CDgnParser::DrawStrokeTerminator(c.sc, E[0], E[1], E[2], size, ang - kPi);
    else
        CDgnParser::DrawArrowhead(c.sc, E[0], E[1], E[2], size, ang - kPi, style);
}

} // namespace

Chain MakeChain(CDgnParser& parser, CDgnScaleContext& sc, const DgnDimensionView& d,
                const double* m) {
    return Chain{parser,
                 sc,
                 d,
                 m,
                 dimgeom::UnitDivisor(parser.GetScale()),
                 d.Scale(),
                 dimtext::AccuracyDecimals(d.FormatAccuracy())};
}

// Returns false before anything is drawn. By then the angle, flip and rotation in s are set, but
// its frame must not be used.
bool DrawSpan(const Chain& c, const DgnDimensionPoint& start, const DgnDimensionPoint& end,
              const double P[3], const double Q[3], double h, std::uint16_t terminatorFlags,
              Span& s) {
    const DgnDimensionView& d = c.d;
    const dimgeom::Axis axis = dimgeom::DimensionAxis(c.m);
    // The value's provisional text, untrimmed, decides where the terminators go.
    char provisional[kTextBytes];
    const double L0 =
        dimgeom::ProvisionalLength(axis.deg, std::fabs(Q[0] - P[0]), std::fabs(Q[1] - P[1]));
    dimtext::FormatValue(L0 / c.unit * c.scale, c.decimals, provisional, sizeof provisional);
    // The length becomes a double before 1 is taken off, so an empty text gives a width of minus
    // one character instead of a wrapped unsigned count.
    const double w0 = (static_cast<double>(std::strlen(provisional)) - 1.0) * d.TextWidth();

    s.a = axis.a;
    s.flip = dimgeom::ReadableDirection(s.a, s.tm);
    const double extension = d.WitnessExtension();
    dimgeom::WitnessFrame& f = s.f;
    // The extension takes the sign of h so that witness lines end beyond the dimension line: h =
    // -500 with an extension of 50 gives -550, and stepping back 50 puts the line at -500.
    if (!dimgeom::BuildWitnessFrame(c.m, P, Q, s.a, d.WitnessOffset(),
                                    h < 0.0 ? h - extension : h + extension, extension, f))
        return false; // the dimension line would run along the witness lines

    // A witness line starts one witness offset from its point towards the dimension line:
    // along M's y axis for a point below the line, against it for a point above.
    const double offset = d.WitnessOffset(); // in doubles: any 32-bit value negates
    const double towardsLine = h < 0.0 ? -offset : offset;
    double gap[3], from[3], to[3];
    if (!(start.flags & kPointNoWitness)) {
        dimgeom::Apply(c.m, 0.0, towardsLine, 0.0, gap);
        Add(P, gap, from);
        Add(P, f.O, to);
        Segment(c, from, to);
    }
    // The angle is the axis's own and not s.a, which ReadableDirection may have turned by pi; that
    // would reverse both arrowheads.
    DrawTerminators(c, f, axis.deg * kPi / 180.0, w0, terminatorFlags);
    // When the dimension line passes between the points, the second witness line reaches
    // across it from the other side: its extension turns back over the line, towards P's
    // side of it (downwards along M's y axis for a line above P, upwards for one below).
    const int crosses = LineCrossesSegment(P, Q, f.S, f.E);
    double v[3];
    // For h = 500, an extension of 50 and crosses = 1, K stands at 550 and v moves the end back by
    // 100 to 450, one extension past the line on P's side.
    dimgeom::Apply(c.m, 0.0, (h < 0.0 ? 2.0 : -2.0) * crosses * extension, 0.0, v);
    if (!(end.flags & kPointNoWitness)) {
        dimgeom::Apply(c.m, 0.0, crosses ? -towardsLine : towardsLine, 0.0, gap);
        Add(Q, gap, from);
        Add(f.K, v, to);
        Segment(c, from, to);
    }
    return true;
}

// Gives the distance from Q to the dimension line, measured along the witness direction and cut to
// whole design units. On a horizontal axis with P at y = 0, Q at y = 800 and h = 500, the line
// lies between the points and the result is -300.
double CarriedOffset(const Chain& c, const double P[3], const double Q[3], const Span& s,
                     double h) {
    double line[3], K[2];
    dimgeom::Apply(c.m, 0.0, h, 0.0, line);
    // This point lies on the dimension line itself, whereas s.f.A lies one witness extension
    // beyond it.
    const double A[2] = {P[0] + line[0], P[1] + line[1]};
    // Parallel directions have no meeting point, so h is handed back unchanged.
    if (!dimgeom::MeetingPoint(A, s.a, Q, s.f.a2, false, K)) return h;
    const double carried = dgn::ToDesignUnits(
        std::sqrt(CDgnParser::Square(Q[0] - K[0]) + CDgnParser::Square(Q[1] - K[1])));
    const auto between = [](double v, double p, double q) {
        return (v > p && v < q) || (v < p && v > q);
    };
    if ((std::fabs(s.a) < 0.001 && between(s.f.S[1], P[1], Q[1])) ||
        (std::fabs(s.a) == dimgeom::kHalfPi && between(s.f.S[0], P[0], Q[0])))
        return -carried;
    return carried;
}

void DrawSpanText(const Chain& c, const Span& s, const double from[3], double textX, double h,
                  const char* text, double w) {
    const DgnDimensionView& d = c.d;
    double T[3], lift[3];
    // A turned text runs back against M's x axis, so it starts at its far end: textX = 100 and w =
    // 300 start it at 400 and it ends at 100.
    dimgeom::Apply(c.m, s.flip ? textX + w : textX, h, 0.0, T);
    // The lift goes through the text's own rotation, so a turned text is still raised towards its
    // own top.
    dimgeom::Apply(s.tm, 0.0, d.TextLift(), 0.0, lift);
    const double anchor[3] = {from[0] + T[0], from[1] + T[1], from[2]};
    const double origin[3] = {anchor[0] + lift[0], anchor[1] + lift[1], from[2]};
    UseTextColors(c);
    c.parser.DrawStrokeText(c.sc, origin, s.tm, d.TextWidth(), d.TextHeight(),
                            static_cast<int>(d.Font()), text);
    RestoreColors(c);
    // The colours are already restored, so the underline takes the element's colour. It gets the
    // anchor without the lift and adds half the lift itself.
    if (d.Flags2() & kFlags2Underline) DrawUnderline(c, anchor, s.tm, w);
}

void Add(const double a[3], const double b[3], double out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + b[i];
}

void Segment(const Chain& c, const double a[3], const double b[3]) {
    CDgnParser::DrawSegment(c.sc, a[0], a[1], a[2], b[0], b[1], b[2]);
}

void UseTextColors(const Chain& c) {
    if (!(c.d.TextFlags() & kTextInTextColor)) return;
    c.parser.SetLineColor(c.sc, c.d.TextColor(), c.d.Level());
    c.parser.SetFillColor(c.sc, c.d.TextColor(), c.d.Level());
}

// Tests the same flag as UseTextColors, so the two must be called as a pair. It sets the element's
// colour rather than a remembered one, and the fill colour matters to filled arrowheads drawn
// later.
void RestoreColors(const Chain& c) {
    if (!(c.d.TextFlags() & kTextInTextColor)) return;
    c.parser.SetLineColor(c.sc, c.d.Color(), c.d.Level());
    c.parser.SetFillColor(c.sc, c.d.Color(), c.d.Level());
}

void DrawUnderline(const Chain& c, const double anchor[3], const double tm[9], double w) {
    double u[3], rise[3];
    dimgeom::Apply(tm, w, 0.0, 0.0, u);
    dimgeom::Apply(tm, 0.0, c.d.TextLift() * 0.5, 0.0, rise);
    const double from[3] = {anchor[0] + rise[0], anchor[1] + rise[1], anchor[2]};
    const double to[3] = {from[0] + u[0], from[1] + u[1], anchor[2]};
    Segment(c, from, to);
}

bool ResourceFontDraws(CDgnParser& parser, const DgnDimensionView& d) {
    DgnFontRecord* font = nullptr;
    return parser.FontUsable() && SUCCEEDED(parser.LoadFont(static_cast<int>(d.Font()), &font)) &&
           font != nullptr;
}

void FractionsForFont(const Chain& c, char* text, std::size_t size) {
    if (!ResourceFontDraws(c.parser, c.d)) dimtext::SpellFractions(text, size);
}

void FormatDecimal(const Chain& c, double v, char* out, std::size_t size) {
    dimtext::FormatValue(v, c.decimals, out, size);
    if (!c.d.Flag(kFlagKeepZeros)) TrimNumberText(out);
}

// Trims in place unless zeros are kept, and returns the character count for the text's width. With
// zeros kept it counts one less than the length, as the provisional width does, and an empty text
// gives 0 rather than wrapping.
std::size_t FinishValueText(const Chain& c, char* text) {
    if (c.d.Flag(kFlagKeepZeros)) return std::strlen(text) > 0 ? std::strlen(text) - 1 : 0;
    TrimNumberText(text);
    return std::strlen(text);
}

// Replaces the first star only: R*mm with a value formatted as 2.5 becomes R2.5mm. A text without
// a star stays as it is.
void PutValueAtStar(const Chain& c, double v, char* text, std::size_t size) {
    char* star = std::strchr(text, '*');
    if (star == nullptr) return;
    char after[kTextBytes], value[kTextBytes];
    // The tail is saved first because cutting the text at the star and appending the value
    // overwrite it.
    dimtext::Copy(after, sizeof after, star + 1);
    *star = '\0';
    FormatDecimal(c, v, value, sizeof value);
    dimtext::Append(text, size, value);
    dimtext::Append(text, size, after);
}

} // namespace dimspan
