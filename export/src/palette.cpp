// The default colour table: fifteen named colours, then eight hues in fifteen falling
// intensities (each intensity covering sixteen entries, the hues twice), then light grey
// and black.
#include "palette.h"

#include <array>
#include <cstdlib>

namespace vnexport {
namespace {

constexpr PaletteEntry kFirstEntries[15] = {
    {255, 255, 255, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {255, 0, 0, 0},   {255, 255, 0, 0},
    {255, 0, 255, 0},   {255, 127, 0, 0}, {0, 255, 255, 0}, {64, 64, 64, 0},  {192, 192, 192, 0},
    {254, 0, 96, 0},    {160, 224, 0, 0}, {0, 254, 160, 0}, {128, 0, 160, 0}, {176, 176, 176, 0},
};

// Takes indexes 15 to 253. The division gives the intensity step k and the remainder the hue:
// index 100 is 85 past the start, so k is 5, v is 165 and case 5 gives {165, 165, 0}. At the last
// step, k = 14, v is 30 and orange 52, so neither cast wraps.
PaletteEntry RuleEntry(int index) {
    const int k = (index - 15) / 16;
    const auto v = static_cast<std::uint8_t>(240 - 15 * k);
    const auto orange = static_cast<std::uint8_t>(122 - 5 * k);
    switch ((index - 15) % 8) {
    case 0:
        return {0, v, v, 0};
    case 1:
        return {v, v, v, 0};
    case 2:
        return {0, 0, v, 0};
    case 3:
        return {0, v, 0, 0};
    case 4:
        return {v, 0, 0, 0};
    case 5:
        return {v, v, 0, 0};
    case 6:
        return {v, 0, v, 0};
    default:
        return {v, orange, 0, 0};
    }
}

std::array<PaletteEntry, 256> BuildTable() {
    std::array<PaletteEntry, 256> table{};
    for (int i = 0; i < 15; ++i)
        table[i] = kFirstEntries[i];
    // Stops at 253, so the last intensity covers fifteen entries and lacks its second orange.
    for (int i = 15; i < 254; ++i)
        table[i] = RuleEntry(i);
    table[254] = {192, 192, 192, 0};
    table[255] = {0, 0, 0, 0};
    return table;
}

const std::array<PaletteEntry, 256>& Table() {
    static const std::array<PaletteEntry, 256> table = BuildTable();
    return table;
}

} // namespace

PaletteEntry DefaultColor(int index) {
    // The mask keeps the low eight bits, so an index out of range wraps: 256 reads entry 0 and -1
    // entry 255.
    return Table()[static_cast<std::size_t>(index & 0xFF)];
}

int NearestColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = Table()[static_cast<std::size_t>(i)];
        const int distance =
            std::abs(e.red - red) + std::abs(e.green - green) + std::abs(e.blue - blue);
        // Entries are tried upward, so a colour held twice gives its first index: {192, 192, 192}
        // gives 9, not 254.
        if (distance == 0) return i;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace vnexport
