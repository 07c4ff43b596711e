// The drawing primitives of the dimension renderer: segments, arrowheads and stroke
// terminators in the model's design units, truncated to integers and handed to the scale
// context's 3-D emitters in 2-D and 3-D models alike. The emitters' results are not used.
#include <cmath>

#include "dgn_numbers.h"
#include "dgn_parser.h"

namespace {

constexpr double kPi = DGN_PI;
constexpr double kArrowHalfOpening = DGN_PI / 16;
constexpr double kStrokeTilt = DGN_PI / 8;

void Put(std::int32_t* p, double x, double y, double z) {
    p[0] = dgn::ToDesignUnits(x);
    p[1] = dgn::ToDesignUnits(y);
    p[2] = dgn::ToDesignUnits(z);
}

} // namespace

void CDgnParser::DrawSegment(CDgnScaleContext& sc, double x1, double y1, double z1, double x2,
                             double y2, double z2) {
    std::int32_t p1[3], p2[3];
    Put(p1, x1, y1, z1);
    Put(p2, x2, y2, z2);
    sc.EmitLine3D(sc.block, p1, p2);
}

void CDgnParser::DrawArrowhead(CDgnScaleContext& sc, double x, double y, double z, double size,
                               double angle, int style) {
    // Wing 1, the tip, wing 2 (and wing 1 again to close the outline of style 1).
    std::int32_t points[4 * 3];
    Put(points, x + size * std::cos(angle + kArrowHalfOpening),
        y + size * std::sin(angle + kArrowHalfOpening), z);
    Put(points + 3, x, y, z);
    Put(points + 6, x + size * std::cos(angle - kArrowHalfOpening),
        y + size * std::sin(angle - kArrowHalfOpening), z);
    if (style == 2) {
        sc.EmitPolygon3D(sc.block, points, 3);
    } else if (style == 1) {
        for (int i = 0; i < 3; ++i)
            points[9 + i] = points[i];
        sc.EmitPolyline3D(sc.block, points, 4);
    } else {
        sc.EmitPolyline3D(sc.block, points, 3);
    }
}

void CDgnParser::DrawStrokeTerminator(CDgnScaleContext& sc, double x, double y, double z,
                                      double size, double angle) {
    const double b = angle + kStrokeTilt;
    std::int32_t points[2 * 3];
    Put(points, x + size * std::cos(b), y + size * std::sin(b), z);
    Put(points + 3, x + size * std::cos(b + kPi), y + size * std::sin(b + kPi), z);
    sc.EmitPolyline3D(sc.block, points, 2);
}
