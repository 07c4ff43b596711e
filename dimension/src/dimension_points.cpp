// The point resolver: a plain point record gives its coordinates; an associative one is
// resolved from the key points another element left in the association table. Every key
// point read is one the record holds.
#include <cmath>

#include "dgn_numbers.h"
#include "dgn_parser.h"
#include "dimension_element.h"
#include "geometry.h"

namespace {

void Take(const std::int32_t* p, double q[3]) {
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
}

// The point of an arc or ellipse record at angle `units` (1/360,000 degree): centre P[0],
// axes P[1].x and P[1].y; the record holds no rotation.
void ArcPoint(const std::int32_t* points, double units, double q[3]) {
    const double t = units / DGN_ANGLE_UNITS_PER_DEGREE * DGN_DEG_TO_RAD;
    q[0] = points[0] + static_cast<double>(points[3]) * std::cos(t);
    q[1] = points[1] + static_cast<double>(points[4]) * std::sin(t);
    q[2] = points[2];
}

} // namespace

int CDgnParser::ResolveDimensionPoint(const DgnDimensionPoint& p, double q[3]) const {
    if (!p.IsAssociative()) {
        q[0] = p.x;
        q[1] = p.y;
        q[2] = p.z;
        return 1;
    }
    std::uint32_t n = 0, type = 0;
    const std::int32_t* points = nullptr;
    if (!FindAssocRecord(p.AssocId(), &n, &points, &type)) return 0;
    const auto data = static_cast<std::uint32_t>(p.y);

    switch (p.AssocKind()) {
    case dimlayout::kAssocVertex: {
        const std::uint32_t i = (data & 0xFFFFu) + ((data >> 16) & 0xFFFFu);
        if (i >= n) return 0;
        Take(points + 3u * i, q);
        return 1;
    }
    case dimlayout::kAssocIntersection: {
        std::uint32_t n2 = 0, type2 = 0;
        const std::int32_t* other = nullptr;
        if (!FindAssocRecord(data, &n2, &other, &type2)) return 0;
        if (type != DGN_TYPE_LINE || type2 != DGN_TYPE_LINE || n < 2 || n2 < 2) return 0;
        const double x1 = points[0], y1 = points[1], x2 = points[3], y2 = points[4];
        const double x3 = other[0], y3 = other[1], x4 = other[3], y4 = other[4];
        // Parallel lines, collinear ones among them, have no one crossing.
        if ((y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1) == 0.0) return 0;
        double x = 0.0, y = 0.0;
        if (!IntersectSegments(x1, y1, x2, y2, x3, y3, x4, y4, &x, &y)) return 0;
        q[0] = dgn::ToDesignUnits(x);
        q[1] = dgn::ToDesignUnits(y);
        q[2] = points[2];
        return 1;
    }
    case dimlayout::kAssocArcPoint:
        switch (p.KeyPoint()) {
        case 0: // at the angle of the data word
            if (n < 2) return 0;
            ArcPoint(points, p.y, q);
            return 1;
        case 1: // the centre
            if (n < 1) return 0;
            Take(points, q);
            return 1;
        case 2: // at the start angle
        case 3: // at the record's second angle (an arc's sweep)
            if (n < 3) return 0;
            ArcPoint(points, points[p.KeyPoint() == 2 ? 6 : 7], q);
            return 1;
        default:
            return 0;
        }
    case dimlayout::kAssocFraction: {
        if (n < 2) return 0;
        const double f = p.y / dimlayout::kFractionUnit;
        // The differences of two 32-bit coordinates need 33 bits.
        const auto dx = static_cast<std::int64_t>(points[3]) - points[0];
        const auto dy = static_cast<std::int64_t>(points[4]) - points[1];
        q[0] = points[0] + f * static_cast<double>(dx);
        q[1] = points[1] + f * static_cast<double>(dy);
        q[2] = points[2];
        return 1;
    }
    case dimlayout::kAssocOrigin:
        if (n < 1) return 0;
        Take(points, q);
        return 1;
    default:
        return 0;
    }
}
