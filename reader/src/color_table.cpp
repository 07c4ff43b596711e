// The default colour table of every read (and of the writer's nearest-colour mapping).
#include "dgn_parser.h"

namespace {

struct DefaultColorTable {
    DgnColor entries[256];

    // The empty initialiser zeroes the array first, since before C++20 a constexpr constructor
    // must initialise every member and the loops below only assign.
    constexpr DefaultColorTable() : entries() {
        constexpr std::uint8_t fixed[15][3] = {
            {255, 255, 255}, {0, 0, 255},   {0, 255, 0},   {255, 0, 0},   {255, 255, 0},
            {255, 0, 255},   {255, 127, 0}, {0, 255, 255}, {64, 64, 64},  {192, 192, 192},
            {254, 0, 96},    {160, 224, 0}, {0, 254, 160}, {128, 0, 160}, {176, 176, 176}};
        for (int i = 0; i < 15; ++i)
            entries[i] = {fixed[i][0], fixed[i][1], fixed[i][2], 0};
        // Fifteen intensities, sixteen entries each: the eight hues twice.
        for (int i = 15; i <= 253; ++i) {
            // Entry 40 gives k = 1 and h = 1, so v = 225 and the colour is {225, 225, 225}. The
            // last band ends at entry 253, one short of sixteen.
            const int k = (i - 15) / 16;
            const int h = (i - 15) % 8;
            // k runs from 0 to 14, so v falls from 240 to 30 and o from 122 to 52, and neither
            // cast can wrap.
            const auto v = static_cast<std::uint8_t>(240 - 15 * k);
            const auto o = static_cast<std::uint8_t>(122 - 5 * k);
            const std::uint8_t hues[8][3] = {{0, v, v}, {v, v, v}, {0, 0, v}, {0, v, 0},
                                             {v, 0, 0}, {v, v, 0}, {v, 0, v}, {v, o, 0}};
            entries[i] = {hues[h][0], hues[h][1], hues[h][2], 0};
        }
        entries[254] = {192, 192, 192, 0};
        entries[255] = {0, 0, 0, 0};
    }
};

constexpr DefaultColorTable kTable;

} // namespace

// Bound to a compile-time constant, so other files' static initialisers can already read it.
const DgnColor (&kDgnDefaultColorTable)[256] = kTable.entries;
