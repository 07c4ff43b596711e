// The default colour table of design files and the mapping of an RGB colour to the
// nearest of its 256 entries (design files carry colour indexes only).
#pragma once

#include <cstdint>

namespace vnexport {

struct PaletteEntry {
    std::uint8_t red, green, blue, zero;
};

// Entry `index` (0-255) of the default colour table.
PaletteEntry DefaultColor(int index);

// The index whose entry is closest to (red, green, blue) by the sum of the absolute
// component differences; of equally close entries the lowest index.
int NearestColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

} // namespace vnexport
