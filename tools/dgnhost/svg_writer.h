// The picture of a loaded node as SVG: every vector block through its placement, with the
// pen colours, weights as stroke widths and line styles as dash patterns the host
// received; filled areas, poly-polygons with even-odd holes, arcs and ellipses; each run of
// one level as a group named after the level; raster blocks as embedded PNG images. The
// drawing's extent is fitted into the width with a margin on a white page, y up.
#pragma once

#include <cstdio>
#include <string>

#include "failure.h"
#include "platform/types.h"

struct IUnknown;

namespace dgnhost {

struct SvgOptions {
    long width = 1600; // pixels
};

constexpr long kMinSvgWidth = 16;
constexpr long kMaxSvgWidth = 20000;

// Text for SVG content or an attribute value: markup characters escaped, control characters
// (which XML cannot hold) left out.
std::string SvgEscaped(const std::string& text);

// False with the reason when writing fails or Ctrl-C stops it.
bool WriteSvg(IUnknown* node, const SvgOptions& options, std::FILE* out, Failure* failure);

} // namespace dgnhost
