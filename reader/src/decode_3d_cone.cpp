// 3-D cones (circular, possibly truncated): two circles of 22 points and five rulings
// between them. Cones take no part in complex shapes, hole groups or associations.
#include <algorithm>
#include <cmath>

#include "dgn_numbers.h"
#include "dgn_parser.h"
#include "geometry.h"
#include "layout_3d.h"

namespace {

constexpr int kCirclePoints = 22;

// Point 0 at 0 degrees, points 1-20 every 18 degrees, point 21 at 360 degrees again. Each
// point is the centre minus the rotated offset (r cos a, r sin a, 0).
void StrokeConeCircle(const double centre[3], double radius, const double m[9],
                      std::int32_t out[3 * kCirclePoints]) {
    for (int i = 0; i < kCirclePoints; ++i) {
        const double a = i == kCirclePoints - 1 ? DGN_FULL_SWEEP : 18.0 * i * DGN_DEG_TO_RAD;
        double v[3] = {radius * std::cos(a), radius * std::sin(a), 0.0};
        MatrixTransform3(m, v);
        for (int k = 0; k < 3; ++k)
            out[3 * i + k] = dgn::ToDesignUnits(centre[k] - v[k]);
    }
}

void ReadCircle(const DgnElementView& e, std::size_t centreAt, std::size_t radiusAt,
                double centre[3], double* radius) {
    for (int k = 0; k < 3; ++k)
        centre[k] = e.DoubleAt(centreAt + 8 * k);
    *radius = e.DoubleAt(radiusAt);
}

} // namespace

// Emitter results are not passed on: a cone always answers 0.
int CDgnParser::DecodeCone3D(CDgnScaleContext& sc, const DgnElementView& e) {
    double m[9];
    ReadRotation3D(e, layout3d::kConeQuaternion, m);
    double centre1[3], centre2[3], radius1 = 0.0, radius2 = 0.0;
    ReadCircle(e, layout3d::kConeCentre1, layout3d::kConeRadius1, centre1, &radius1);
    ReadCircle(e, layout3d::kConeCentre2, layout3d::kConeRadius2, centre2, &radius2);

    std::int32_t circle1[3 * kCirclePoints], circle2[3 * kCirclePoints];
    std::int32_t scratch[3 * kCirclePoints]; // the emitters transform in place
    StrokeConeCircle(centre1, radius1, m, circle1);
    std::copy(circle1, circle1 + 3 * kCirclePoints, scratch);
    sc.EmitPolyline3D(sc.block, scratch, kCirclePoints);
    StrokeConeCircle(centre2, radius2, m, circle2);
    std::copy(circle2, circle2 + 3 * kCirclePoints, scratch);
    sc.EmitPolyline3D(sc.block, scratch, kCirclePoints);

    for (int i = 0; i <= 16; i += 4) {
        std::int32_t from[3], to[3];
        std::copy(circle2 + 3 * i, circle2 + 3 * i + 3, from);
        std::copy(circle1 + 3 * i, circle1 + 3 * i + 3, to);
        sc.EmitLine3D(sc.block, from, to);
    }
    return 0;
}
