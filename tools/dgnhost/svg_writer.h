// The picture of a loaded node as SVG: every vector block through its placement, with the
// pen colours, weights as stroke widths (weight 0 one pixel, each step one pixel more, at
// any width) and line styles as dash patterns the host received; filled areas,
// poly-polygons with even-odd holes, arcs and ellipses; the primitives of one pen, fill and
// level joined into one path; each run of one level as a group named after the level;
// texts that drew no strokes as SVG text in their box; raster blocks as embedded PNG
// images. The drawing's extent is fitted into the width with a margin on a white page, y
// up.
#pragma once

#include <cstdio>
#include <string>

#include "failure.h"
#include "svg_paths.h"
#include "platform/types.h"

struct IUnknown;

namespace dgnhost {

struct SvgOptions {
    long width = 1600; // pixels
    bool progress = false; // a progress bar on stderr, labelled:
    std::string label;
    std::string codePage; // of 16-bit texts; empty: the first that reads them (svg_text.h)
    // Threads that draw, the calling one included; 0: as many as the machine has (at most
    // five). The picture is the same for any number.
    unsigned workers = 0;
};

// What a picture holds.
struct SvgSummary {
    long long drawn = 0;         // primitives, texts and images drawn
    long long textsAsText = 0;   // texts drawn as SVG text: their strings drew no strokes
    long long orderedPaths = 0;  // the path elements drawing order would have taken
    bool grouped = false;        // drawn by level and pen, not in drawing order
};

constexpr long kMinSvgWidth = 16;
constexpr long kMaxSvgWidth = 20000;


// False with the reason when writing fails or Ctrl-C stops it.
bool WriteSvg(IUnknown* node, const SvgOptions& options, std::FILE* out, Failure* failure,
              SvgSummary* summary = nullptr);

} // namespace dgnhost
