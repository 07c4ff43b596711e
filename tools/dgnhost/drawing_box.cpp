#include "drawing_box.h"

#include <cmath>

#include "svg_text.h"

namespace dgnhost {

// Whether every point of an ellipse or arc lies inside the box already. The curve stays
// within the sum of its radii of its centre (|u cos r - v sin r| is at most |u| + |v|), so its points through the placement stay within that bound on each
// axis; a margin far above rounding keeps the test on the safe side.
bool DrawingBox::Holds(const DrawCall& c, const double m[16]) const {
    if (!(minX_ <= maxX_ && minY_ <= maxY_)) return false;
    const double reach = std::fabs(c.args[2]) + std::fabs(c.args[3]);
    double cx, cy;
    Place(m, c.args[0], c.args[1], 0.0, &cx, &cy);
    const double dx = (std::fabs(m[0]) + std::fabs(m[1])) * reach;
    const double dy = (std::fabs(m[4]) + std::fabs(m[5])) * reach;
    const double ex =
        1e-9 * (std::fabs(m[0] * c.args[0]) + std::fabs(m[1] * c.args[1]) + std::fabs(m[3]) + dx) +
        1e-300;
    const double ey =
        1e-9 * (std::fabs(m[4] * c.args[0]) + std::fabs(m[5] * c.args[1]) + std::fabs(m[7]) + dy) +
        1e-300;
    const bool finite = std::isfinite(cx) && std::isfinite(cy) && std::isfinite(dx) &&
                        std::isfinite(dy) && std::isfinite(ex) && std::isfinite(ey);
    return finite && cx - dx - ex >= minX_ && cx + dx + ex <= maxX_ && cy - dy - ey >= minY_ &&
           cy + dy + ey <= maxY_;
}

void DrawingBox::Add(const DrawCall& c, const double m[16]) {
    if (c.op < Op::kLine) return;
    if (IsStrokelessText(c)) {
        for (int cx : {0, 2})
            for (int cy : {1, 3}) {
                double x, y;
                Place(m, c.args[cx], c.args[cy], 0.0, &x, &y);
                if (std::isfinite(x) && std::isfinite(y)) Point(x, y);
            }
        return;
    }
    if (c.points && c.op != Op::kEllipse && c.op != Op::kArc) {
        // 2-D points: through the placement one by one, as an outline would take them. A
        // placement of moderate finite numbers places every LONG at a finite point.
        bool moderate = true;
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7})
            moderate = moderate && std::fabs(m[i]) < 1e290;
        // The box in hand as locals: a chain of loads and stores through it per point is
        // what such a loop waits on.
        double minX = minX_, minY = minY_, maxX = maxX_, maxY = maxY_;
        for (std::size_t i = 0; i < c.pointCount; ++i) {
            double x, y;
            Place(m, c.points[2 * i], c.points[2 * i + 1], 0.0, &x, &y);
            if (moderate || (std::isfinite(x) && std::isfinite(y))) {
                minX = x < minX ? x : minX;
                maxX = x > maxX ? x : maxX;
                minY = y < minY ? y : minY;
                maxY = y > maxY ? y : maxY;
            }
        }
        minX_ = minX;
        minY_ = minY;
        maxX_ = maxX;
        maxY_ = maxY;
        return;
    }
    if ((c.op == Op::kEllipse || c.op == Op::kArc) && Holds(c, m)) return;
    if (!OutlineOf(c, m, 0.0, &outline_)) return;
    const std::vector<double>& xy = outline_.xy;
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
        if (std::isfinite(xy[i]) && std::isfinite(xy[i + 1])) Point(xy[i], xy[i + 1]);
}

void DrawingBox::AddRaster(const NodeBlock& block) {
    vnhost::RasterImage image;
    if (!vnhost::RasterStorage(block.block, &image)) return;
    for (double u : {0.0, static_cast<double>(image.width)})
        for (double v : {0.0, static_cast<double>(image.height)}) {
            double x, y;
            Place(block.matrix, u, v, 0.0, &x, &y);
            if (std::isfinite(x) && std::isfinite(y)) Point(x, y);
        }
}

bool DrawingBox::Get(double box[4]) const {
    if (!(minX_ <= maxX_ && minY_ <= maxY_)) return false;
    box[0] = minX_;
    box[1] = minY_;
    box[2] = maxX_;
    box[3] = maxY_;
    return true;
}

} // namespace dgnhost
