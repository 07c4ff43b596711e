// Notes (kind 53): a leader through all the points with an arrowhead at point 0, and the
// stored texts of the later points, beside them or after a shoulder, in a frame when the
// element asks, turned to read along the leader as a view of the design shows it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dgn_numbers.h"
#include "dgn_parser.h"
#include "dimension_element.h"
#include "dimension_geometry.h"
#include "dimension_span.h"
#include "geometry.h"

namespace {

using namespace dimlayout;
using dimspan::Chain;

// The properties word's bit that keeps M as the text matrix.
constexpr std::uint16_t kPropertyKeepMatrix = 1u << 12;
// A leader shorter than this in x and y has no direction of its own.
constexpr double kTinyLength = 1e-6;
// The first segment points right when its angle lies within this of 0.
constexpr double kRightward = 1.5707963268;

double LeaderAngle(double dx, double dy, bool absolute) {
    if (std::fabs(dx) < kTinyLength && std::fabs(dy) < kTinyLength) return 0.0;
    return absolute ? std::atan2(std::fabs(dy), std::fabs(dx)) : std::atan2(dy, dx);
}

// M becomes inverse(V) x R, V the matrix of the element's view and R the turn of the leader
// segment prev-cur as that view shows it (between 0 and pi/2). M stays as it is when the
// view is not in the list or its matrix has no inverse.
void ViewTextMatrix(const CDgnParser& parser, unsigned view, const double prev[3],
                    const double cur[3], double m[9]) {
    const int views = std::min(parser.GetViewCount(), DGN_MAX_VIEWS);
    if (static_cast<int>(view) >= views) return;
    const double* V = parser.View(static_cast<int>(view)).matrix;
    const double det = MatrixDeterminant3(V);
    if (det == 0.0 || !std::isfinite(det)) return;
    double inverse[9];
    MatrixInverse3(inverse, V);
    for (const double v : inverse)
        if (!std::isfinite(v)) return;
    double p[3] = {prev[0], prev[1], prev[2]}, c[3] = {cur[0], cur[1], cur[2]};
    MatrixTransform3(V, p);
    MatrixTransform3(V, c);
    const double ang = LeaderAngle(c[0] - p[0], c[1] - p[1], true);
    double R[9];
    MatrixIdentity3(R);
    R[0] = std::cos(ang);
    R[1] = -std::sin(ang);
    R[3] = std::sin(ang);
    R[4] = std::cos(ang);
    MatrixMultiply3(inverse, R, m);
}

// The stored text of the point at cur, whose leader segment arrives from prev; ang1 is the
// direction of the first segment.
void DrawNoteText(const Chain& c, const DgnDimensionPoint& point, const double prev[3],
                  const double cur[3], double ang1, double m[9]) {
    const DgnDimensionView& d = c.d;
    char text[kTextBytes];
    CDgnParser::GetDimensionString(d.Element(), point.stringOffset, text, sizeof text);
    const double w = static_cast<double>(std::strlen(text)) * d.TextWidth();
    const double halfHeight = d.TextHeight() / 2; // halved as a 32-bit integer
    const double margin = d.TextMargin();
    const bool fromRight = prev[0] > cur[0];

    double textX, textY;
    if (d.Flag(kFlagShoulder)) {
        const double shoulder = 2.0 * d.MinLeader();
        const bool right = -kRightward <= ang1 && ang1 <= kRightward;
        textX = right ? cur[0] + shoulder + margin : cur[0] - (w + shoulder + margin);
        const double end[3] = {right ? cur[0] + shoulder : cur[0] - shoulder, cur[1], cur[2]};
        dimspan::Segment(c, cur, end);
        textX = dgn::ToDesignUnits(textX);
        textY = dgn::ToDesignUnits(cur[1] - halfHeight);
    } else {
        const unsigned justification = (point.flags >> kPointJustificationShift) & 3u;
        textX = CDgnParser::AlignDimensionText(static_cast<int>(justification), text,
                                               dgn::ToDesignUnits(prev[0]),
                                               dgn::ToDesignUnits(cur[0]), d.TextWidth());
        textY = dgn::ToDesignUnits(cur[1] + d.TextLift());
    }
    if (!(d.Element().Properties() & kPropertyKeepMatrix))
        ViewTextMatrix(c.parser, d.ViewNumber(), prev, cur, m);

    double origin[3] = {textX, textY, cur[2]};
    if (d.Flag(kFlagNoteBeside)) {
        origin[0] = cur[0];
        origin[1] = cur[1] - halfHeight;
        if (fromRight) {
            double back[3];
            dimgeom::Apply(m, -w, 0.0, 0.0, back);
            dimspan::Add(origin, back, origin);
        }
    }
    if (d.Flag(kFlagFrame)) {
        const double hm = halfHeight + margin, sx = fromRight ? -w : 0.0;
        const double corners[4][2] = {{sx, -hm}, {sx, hm}, {sx + w, hm}, {sx + w, -hm}};
        double at[4][3];
        for (int i = 0; i < 4; ++i) {
            dimgeom::Apply(m, corners[i][0], corners[i][1], 0.0, at[i]);
            dimspan::Add(cur, at[i], at[i]);
        }
        for (int i = 0; i < 4; ++i)
            dimspan::Segment(c, at[i], at[(i + 1) % 4]);
    }
    dimspan::UseTextColors(c);
    c.parser.DrawStrokeText(c.sc, origin, m, d.TextWidth(), d.TextHeight(),
                            static_cast<int>(d.Font()), text);
    dimspan::RestoreColors(c);
    // Text is stroked solid: the rest of the leader goes on in the element's style.
    c.parser.SetLineStyle(c.sc, d.Element().Symbology() & 7u);
}

} // namespace

// Always 0: an element with a point that does not resolve yet is queued whole.
int CDgnParser::DrawNoteDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]) {
    const DgnDimensionView d(e);
    const int n = d.PointCount();
    if (n < 2) return 0;
    // Every point is resolved before anything is drawn, so an element that has to wait is
    // drawn once, at the flush.
    double points[kMaxPoints][3];
    for (int i = 0; i < n; ++i)
        if (!ResolveDimensionPoint(d.Point(i), points[i])) {
            DeferDimension(e);
            return 0;
        }

    const Chain c = dimspan::MakeChain(*this, sc, d, m);
    SetLineColor(sc, d.Color(), d.Level());
    SetLineStyle(sc, e.Symbology() & 7u);
    const double* first = points[0];
    const double ang1 = LeaderAngle(points[1][0] - first[0], points[1][1] - first[1], false);
    DrawArrowhead(sc, first[0], first[1], first[2], d.TerminatorSize(), ang1, d.ArrowStyle());
    for (int i = 1; i < n; ++i) {
        dimspan::Segment(c, points[i - 1], points[i]);
        const DgnDimensionPoint point = d.Point(i);
        if (point.HasText()) DrawNoteText(c, point, points[i - 1], points[i], ang1, m);
    }
    return 0;
}
