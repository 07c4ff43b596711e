// The extent of what a node draws on its page, widened call by call in one pass with
// anything else that walks the calls (info counts them as it goes): the same points the
// picture's survey finds, without stroking a curve that cannot widen the box.
#pragma once

#include <limits>

#include "drawing_calls.h"
#include "node_blocks.h"
#include "outline.h"

namespace dgnhost {

class DrawingBox {
public:
    // What one call of a vector block draws, through the block's placement: its points,
    // a curve's outline, a strokeless text's box; attributes widen nothing.
    void Add(const DrawCall& c, const double placement[16]);
    // The corners of a raster block's image.
    void AddRaster(const NodeBlock& block);
    // What another box holds (the box of a part of the calls): the same box as the calls
    // of both would give in one.
    void Add(const DrawingBox& other) {
        if (!(other.minX_ <= other.maxX_ && other.minY_ <= other.maxY_)) return;
        Point(other.minX_, other.minY_);
        Point(other.maxX_, other.maxY_);
    }

    // min x, min y, max x, max y; false when nothing widened it.
    bool Get(double box[4]) const;

private:
    void Point(double x, double y) {
        minX_ = x < minX_ ? x : minX_;
        maxX_ = x > maxX_ ? x : maxX_;
        minY_ = y < minY_ ? y : minY_;
        maxY_ = y > maxY_ ? y : maxY_;
    }
    bool Holds(const DrawCall& c, const double placement[16]) const;

    double minX_ = std::numeric_limits<double>::infinity();
    double minY_ = std::numeric_limits<double>::infinity();
    double maxX_ = -std::numeric_limits<double>::infinity();
    double maxY_ = -std::numeric_limits<double>::infinity();
    Outline outline_;
};

} // namespace dgnhost
