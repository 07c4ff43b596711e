// A picture as PNG: the SVG rendered through the SVG renderer's library onto a white page.
#pragma once

#include <string>

#include "failure.h"

namespace dgnhost {

// Whether an output name asks for a PNG (it ends in ".png", in any case).
bool IsPngName(const std::string& path);

// Renders the SVG file at `svg` at its own size into the PNG file at `png`, and removes the
// SVG file once it is read. False with the
// reason when it cannot be read or rendered, is larger than a PNG is made here (32,767
// pixels a side, 2^28 pixels), or the PNG cannot be written.
bool RenderPng(const std::string& svg, const std::string& png, Failure* failure);

} // namespace dgnhost
