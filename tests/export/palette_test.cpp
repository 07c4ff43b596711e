// The default colour table and the nearest-colour mapping.
#include <gtest/gtest.h>

#include "palette.h"

using vnexport::DefaultColor;
using vnexport::NearestColor;

TEST(DefaultColorTable, EntriesOfTheNamedPartTheRuleAndTheEnd) {
    struct Case {
        int index;
        int r, g, b;
    };
    // Sixteen entries further on, this hue is 15 darker: 15 has 240, 31 has 225, and 239, fourteen
    // such steps from 15, has 240 - 14 * 15 = 30. Entries 254 and 255 do not follow that rule.
    const Case cases[] = {
        {0, 255, 255, 255},   {1, 0, 0, 255},      {6, 255, 127, 0},  {14, 176, 176, 176},
        {15, 0, 240, 240},    {16, 240, 240, 240}, {22, 240, 122, 0}, {23, 0, 240, 240},
        {31, 0, 225, 225},    {239, 0, 30, 30},    {246, 30, 52, 0},  {253, 30, 0, 30},
        {254, 192, 192, 192}, {255, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const vnexport::PaletteEntry e = DefaultColor(c.index);
        EXPECT_EQ(e.red, c.r) << c.index;
        EXPECT_EQ(e.green, c.g) << c.index;
        EXPECT_EQ(e.blue, c.b) << c.index;
        EXPECT_EQ(e.zero, 0) << c.index;
    }
}

TEST(NearestColor, ExactNearestAndTies) {
    struct Case {
        int r, g, b, index;
    };
    // Equal distances go to the lower index. A search that let a later equal match replace the
    // first would answer 254 for 192,192,192 and 23 for 0,240,240.
    const Case cases[] = {
        {255, 255, 255, 0}, // exact, first entry
        {0, 0, 0, 255},     // exact, last entry only
        {192, 192, 192, 9}, // at 9 and 254: the lower index
        {0, 240, 240, 15},  // at 15 and 23
        {0, 0, 250, 1},     // nearest to pure blue
        {250, 250, 250, 0}, // nearest to white
        {3, 3, 3, 255},     // nearest to black
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestColor(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                               static_cast<std::uint8_t>(c.b)),
                  c.index)
            << c.r << "," << c.g << "," << c.b;
}

TEST(NearestColor, EveryEntryMapsToTheFirstEntryOfItsColour) {
    for (int i = 0; i < 256; ++i) {
        const vnexport::PaletteEntry e = DefaultColor(i);
        const int found = NearestColor(e.red, e.green, e.blue);
        // Entry i matches its own colour exactly, so the first match can't come after it; for 254
        // it is 9. The bound alone would accept 0 for every entry, hence the colour comparison
        // below.
        EXPECT_LE(found, i);
        const vnexport::PaletteEntry f = DefaultColor(found);
        EXPECT_TRUE(f.red == e.red && f.green == e.green && f.blue == e.blue) << i;
    }
}
