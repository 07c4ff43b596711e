// Small owners of the reader context's state that spans elements but belongs to no pass:
// the scratch of drawing, and the raster image being built.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dgn/parser_callback.h"
#include "dgn_records.h"

// Scratch of decoding, stroking and hatching, kept from element to element so that
// drawing allocates only when a curve or polygon is larger than every one before it.
struct DgnDrawScratch {
    // Vertices of the element in hand (2-D or 3-D).
    std::int32_t elementPoints[2 * 1024] = {};
    std::vector<std::int32_t> strokePoints;
    std::vector<double> hatchSides;
    std::vector<DgnHatchEdge> hatchEdges;
    std::vector<int> hatchActive;
    std::vector<DgnCrossing> hatchCrossings;
    // Knot vector of the B-spline being sampled.
    std::vector<double> bsplineKnots;
};

// The raster image being built (a 2-D master's raster header and its rows).
struct DgnRasterImage {
    DgnHandle block = 0; // 0: none open
    double pixelSize = 0.0;
    std::int32_t origin[3] = {};
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Bytes of one row at the callback, ((bits x width + 31) / 32) x 4, and the row handed
    // to it: the element's pixels, zero past what the element holds. Allocated with the
    // first image of a read.
    std::uint32_t stride = 0;
    std::unique_ptr<std::uint8_t[]> row;
};
