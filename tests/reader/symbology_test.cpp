// Pen state: call order, the weight cache, level symbology overrides and colour forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dgn_parser.h"
#include "parser_probe.h"
#include "recording_callback.h"

namespace {

using Calls = std::vector<std::string>;

// A parser reset for a new file, with its recorder. No block is opened: the handle 9 is set
// directly and appears in each expected call. The recorder is not cleared after set-up, so tests
// that compare the whole call list also rely on set-up recording nothing.
struct Pen {
    dgntest::RecordingCallback cb;
    CDgnParser parser;
    CDgnScaleContext sc{nullptr};
    Pen() {
        parser.SetCallback(&cb);
        parser.ResetForFile();
        sc.callback = &cb;
        sc.block = 9;
    }
};

// Packs the symbology word: colour in the high byte, weight in bits 3 to 7, style in bits 0 to 2.
// Symbology(3, 3, 1) is 0x0319. Nothing is masked, so a weight above 31 or a style above 7 would
// spill into the field above it.
std::uint16_t Symbology(int color, int weight, int style) {
    return static_cast<std::uint16_t>((color << 8) | (weight << 3) | style);
}

TEST(Symbology, WidthAndWeightOnlyWhenTheWeightChanges) {
    Pen p;
    p.parser.ApplyElementSymbology(p.sc, 2, Symbology(3, 3, 1));
    // The same weight again: level, style and colour are repeated, but width and weight are left
    // out. Weight 31 in the next call brings both back.
    p.parser.ApplyElementSymbology(p.sc, 2, Symbology(3, 3, 1));
    p.parser.ApplyElementSymbology(p.sc, 5, Symbology(0, 31, 7));
    EXPECT_EQ(p.cb.Calls(),
              (Calls{"SetLevel 9 1", "SetLineStyle 9 2", "SetLineColor 9 0x000000FF",
                     "SetLineWidth 9 50", "SetLineWeight 9 3", "SetLevel 9 1", "SetLineStyle 9 2",
                     "SetLineColor 9 0x000000FF", "SetLevel 9 4", "SetLineStyle 9 1",
                     "SetLineColor 9 0x00FFFFFF", "SetLineWidth 9 518", "SetLineWeight 9 31"}));
}

TEST(Symbology, WidthOfEachWeightAndStyleTable) {
    // Pairs of weight and expected width. Weight 31 gives 518, not 31 times 16 = 496, so the step
    // between weights is no whole 16.
    const int widths[][2] = {{0, 0}, {1, 16}, {2, 33}, {3, 50}, {31, 518}};
    for (const auto& w : widths) {
        // A new pen for each weight starts with no weight remembered, so even weight 0 sends its
        // width.
        Pen p;
        p.parser.ApplyElementSymbology(p.sc, 1, Symbology(0, w[0], 0));
        EXPECT_EQ(p.cb.Count("SetLineWidth 9 " + std::to_string(w[1])), 1u) << w[0];
    }
    // Indexed by the element's style, holding the style sent: styles 1 and 5 both become 2, and 2,
    // 3 and 7 all become 1.
    const int styles[8] = {0, 2, 1, 1, 3, 2, 4, 1};
    for (int s = 0; s < 8; ++s) {
        Pen p;
        p.parser.SetLineStyle(p.sc, s);
        EXPECT_EQ(p.cb.Calls(), Calls{"SetLineStyle 9 " + std::to_string(styles[s])});
    }
}

TEST(Symbology, LevelZeroSendsNothing) {
    Pen p;
    // Levels are sent one lower than they are numbered. Level 0 would give -1, and here the whole
    // element's symbology is skipped instead, colour and weight included.
    p.parser.ApplyElementSymbology(p.sc, 0, Symbology(3, 3, 1));
    EXPECT_TRUE(p.cb.Calls().empty());
    p.parser.SetLevel(p.sc, 0); // only the setter sends -1
    EXPECT_EQ(p.cb.Calls(), Calls{"SetLevel 9 -1"});
}

// The element brings colour 2, weight 1 and style 2; the level's word brings 3, 5 and 0. Each case
// may replace just the part whose flag is set, and the first shows that switching level symbology
// on replaces nothing by itself.
TEST(Symbology, LevelSymbologyOverrides) {
    struct Case {
        int weightOverride, styleOverride, colorOverride;
        Calls calls;
    } const cases[] = {
        {0,
         0,
         0,
         {"SetLevel 9 2", "SetLineStyle 9 1", "SetLineColor 9 0x0000FF00", "SetLineWeight 9 1"}},
        {1,
         0,
         0,
         {"SetLevel 9 2", "SetLineStyle 9 1", "SetLineColor 9 0x0000FF00", "SetLineWeight 9 5"}},
        {0,
         1,
         0,
         {"SetLevel 9 2", "SetLineStyle 9 0", "SetLineColor 9 0x0000FF00", "SetLineWeight 9 1"}},
        {0,
         0,
         1,
         {"SetLevel 9 2", "SetLineStyle 9 1", "SetLineColor 9 0x000000FF", "SetLineWeight 9 1"}},
    };
    for (const auto& c : cases) {
        Pen p;
        DgnParserProbe::LevelSymbology(p.parser).on = 1;
        DgnParserProbe::LevelSymbology(p.parser).weightOverride =
            static_cast<std::uint8_t>(c.weightOverride);
        DgnParserProbe::LevelSymbology(p.parser).styleOverride =
            static_cast<std::uint8_t>(c.styleOverride);
        DgnParserProbe::LevelSymbology(p.parser).colorOverride =
            static_cast<std::uint8_t>(c.colorOverride);
        // Words are indexed from level 1, so index 2 serves level 3. The layout is that of
        // Symbology(): 0x28 is weight 5 shifted by three bits.
        DgnParserProbe::LevelSymbology(p.parser).words[2] =
            0x0328; // level 3: colour 3, weight 5, style 0
        // Sent for every element, and never a width.
        p.parser.ApplyElementSymbology(p.sc, 3, Symbology(2, 1, 2));
        EXPECT_EQ(p.cb.Calls(), c.calls);
        // Cleared so that the second pass is compared alone; it must send the weight again
        // although it has not changed.
        p.cb.ClearCalls();
        p.parser.ApplyElementSymbology(p.sc, 3, Symbology(2, 1, 2));
        EXPECT_EQ(p.cb.Calls(), c.calls);
    }
}

// With the table, index 3 is sent as its colour value; without it, as 0x01000000 plus the index.
// An index the table lacks takes the second form even when the table is in use, and keeps its low
// 16 bits: 0x12345 is sent as 0x01002345. The hole colour comes out the same either way.
TEST(Symbology, ColourForms) {
    struct Case {
        bool useTable;
        std::uint32_t index;
        const char* sent;
    } const cases[] = {
        {true, 3, "0x000000FF"},
        {false, 3, "0x01000003"},
        {true, DGN_HOLE_COLOR, "0xFFFFFFFF"},
        {false, DGN_HOLE_COLOR, "0xFFFFFFFF"},
        {true, 0x1234, "0x01001234"},
        {false, 0x12345, "0x01002345"}, // beyond the table
    };
    for (const auto& c : cases) {
        Pen p;
        p.parser.SetUseColorTable(c.useTable);
        p.parser.SetFillColor(p.sc, c.index, 1);
        EXPECT_EQ(p.cb.Calls(), Calls{std::string("SetFillColor 9 ") + c.sent}) << c.index;
    }
}

TEST(Symbology, FillAndLineColourTakeTheLevelOverride) {
    Pen p;
    DgnParserProbe::LevelSymbology(p.parser).on = 1;
    DgnParserProbe::LevelSymbology(p.parser).colorOverride = 1;
    DgnParserProbe::LevelSymbology(p.parser).words[0] = 0x0200; // level 1: colour 2
    // The last argument is the level. Colour 5 on level 1 is replaced by the level's colour 2, for
    // fill and line alike.
    p.parser.SetFillColor(p.sc, 5, 1);
    p.parser.SetLineColor(p.sc, 5, 1);
    p.parser.SetLineColor(p.sc, 5, 0);              // level 0 takes no override
    p.parser.SetFillColor(p.sc, DGN_HOLE_COLOR, 1); // the hole colour is never replaced
    EXPECT_EQ(p.cb.Calls(), (Calls{"SetFillColor 9 0x0000FF00", "SetLineColor 9 0x0000FF00",
                                   "SetLineColor 9 0x00FF00FF", "SetFillColor 9 0xFFFFFFFF"}));
}

TEST(Symbology, SetLineWeightReturnsThePrevious) {
    Pen p;
    // The -1 says that no weight has been set yet. This setter sends the weight alone; the width
    // seen in the earlier tests comes with ApplyElementSymbology.
    EXPECT_EQ(p.parser.SetLineWeight(p.sc, 0), -1);
    EXPECT_EQ(p.parser.SetLineWeight(p.sc, 4), 0);
    EXPECT_EQ(p.cb.Calls(), (Calls{"SetLineWeight 9 0", "SetLineWeight 9 4"}));
}

} // namespace
