// The kinds that mark one point: kind 16 (single point) shows point 0's stored text on a
// leader along the dimension x axis; kind 19 (centre mark) draws a cross on point 0.
#include <cstring>

#include "dgn_parser.h"
#include "dimension_element.h"
#include "dimension_geometry.h"
#include "dimension_span.h"

// Always 0: a point that does not resolve yet queues the element.
int CDgnParser::DrawOrdinateDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]) {
    const DgnDimensionView d(e);
    if (d.PointCount() < 1) return 0;
    const DgnDimensionPoint p = d.Point(0);
    double P[3];
    if (!ResolveDimensionPoint(p, P)) {
        DeferDimension(e);
        return 0;
    }
    const dimspan::Chain c = dimspan::MakeChain(*this, sc, d, m);
    SetLineColor(sc, d.Color(), d.Level());
    double a = dimgeom::DimensionAxis(m).a, tm[9];
    const bool flip = dimgeom::ReadableDirection(a, tm);
    if (p.stringOffset == -1) return 0; // no text, and no leader either

    // The text covers the last w units of the leader, the end away from the point, one
    // text lift above it and read left to right.
    char text[dimlayout::kTextBytes];
    GetDimensionString(e, p.stringOffset, text, sizeof text);
    const double w = static_cast<double>(std::strlen(text)) * d.TextWidth();
    const double leader = p.offset;
    double T[3], lift[3];
    dimgeom::Apply(m, leader - w + (flip ? w : 0.0), 0.0, 0.0, T);
    dimgeom::Apply(tm, 0.0, d.TextLift(), 0.0, lift);
    const double origin[3] = {P[0] + T[0] + lift[0], P[1] + T[1] + lift[1], P[2]};
    dimspan::UseTextColors(c);
    DrawStrokeText(sc, origin, tm, d.TextWidth(), d.TextHeight(), static_cast<int>(d.Font()), text);
    dimspan::RestoreColors(c);

    double end[3];
    dimgeom::Apply(m, leader, 0.0, 0.0, end);
    DrawSegment(sc, P[0] + end[0], P[1] + end[1], P[2], P[0], P[1], P[2]);
    return 0;
}

// 1 when the centre does not resolve, else 0. No colour or style of its own.
int CDgnParser::DrawCenterMark(const DgnElementView& e, CDgnScaleContext& sc, double*) {
    const DgnDimensionView d(e);
    if (d.PointCount() < 1) return 0;
    double C[3];
    if (!ResolveDimensionPoint(d.Point(0), C)) return 1;
    const double s = d.CenterMarkSize();
    DrawSegment(sc, C[0] - s, C[1], C[2], C[0] + s, C[1], C[2]);
    DrawSegment(sc, C[0], C[1] + s, C[2], C[0], C[1] - s, C[2]);
    return 0;
}
