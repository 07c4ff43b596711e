// A host raster block's image as a PNG file in memory, written with libpng, for embedding
// in a picture.
#pragma once

#include <string>

#include "host/engine.h"

namespace dgnhost {

// Palette images of 1, 2, 4 or 8 bits per pixel; false for any other image. With
// `transparentZero` the palette's entry 0 (which holds no colour of the design) is clear.
bool EncodePng(const vnhost::RasterImage& image, bool transparentZero, std::string* png);

// The bytes in base64, for a data URI.
std::string Base64(const std::string& bytes);

} // namespace dgnhost
