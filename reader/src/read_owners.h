// Small owners of the reader context's state that spans elements but belongs to no pass:
// the read's options, what the design's settings said, the font resource, the read's
// counts, the scratch of drawing, and the raster image being built.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dgn/dgn_api.h"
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

// The options a host sets before the read.
struct DgnReadOptions {
    std::uint8_t doubleOutput = 0;
    std::uint8_t nativeArcs = 0;
    std::uint8_t useColorTable = 1;
};

// What the design file's header check and settings elements said: its dimension, its
// working units, the active view's display flags, the colour table; and whether the
// design header was read and the design's own view is used.
struct DgnDesignSettings {
    std::uint8_t is3D = 0;
    std::uint8_t useDesignView = 1;
    std::uint8_t headerRead = 0;
    double uorPerMaster = 1.0;
    double uorPerSub = 1.0;
    double subPerMaster = 1.0;
    std::uint8_t showConstructions = 1;
    std::uint8_t showDimensions = 1;
    std::uint8_t showPatterns = 1;
    std::uint8_t viewFill = 1;
    DgnColor colorTable[256] = {};
};

// The font resource the read draws texts in: its path, its format, and whether it opened.
struct DgnFontSource {
    char path[DGN_MAX_PATH] = {};
    std::int32_t format = 1;
    std::uint8_t usable = 0;
};

// Counts of the read: the elements read so far (by every pass), and the order the last
// B-spline curve header set for the pole elements after it.
struct DgnReadState {
    std::int32_t elementCount = 0;
    std::int32_t bsplineOrder = 0;
};
