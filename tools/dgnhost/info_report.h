// The `info` block of one design: what its headers say and what one load gave the host.
// One "key: value" line per fact, in a fixed order, so that it can be compared and grepped.
#pragma once

#include <array>
#include <cstdio>
#include <set>
#include <string>

#include "design_survey.h"
#include "load.h"

struct IUnknown;

namespace dgnhost {

namespace primitive {
// Primitive kinds in the order they are listed.
enum Kind { kLine, kPolyline, kPolygon, kPolyPolygon, kEllipse, kArc, kText, kImage, kKinds };
} // namespace primitive

// What a node draws: its blocks, primitives by kind and the levels drawn on.
struct DrawingCounts {
    long long blocks = 0;
    std::array<long long, primitive::kKinds> kinds{};
    long long textsAsText = 0; // texts without strokes, which svg draws as text
    std::set<long> layers;     // host layers (a design's level less one)
    // The drawing's extent, found in the same pass; false when nothing is drawn or Ctrl-C
    // stopped the pass.
    bool hasExtent = false;
    double extent[4] = {};
};
// One pass over the node's blocks.
DrawingCounts CountDrawing(IUnknown* node);

void PrintInfo(std::FILE* out, const std::string& path, const DesignSurvey& survey,
               const LoadedDesign& design);

} // namespace dgnhost
