// A design with one dimension of each of the fourteen kinds, made with the builder, and
// where each kind puts its lines and texts, for the tests that look for them (in what the
// reader draws, or in a picture of it). Design units, y growing upward; 10,000 units make
// one master unit, so a length of 14,000 shows as 1.4.
//
// The sheet, framed, holds two rows of seven cells, each kCellWidth by kCellHeight: the top
// row the kinds 1, 2, 3, 4, 15, 16 and 19, the bottom row the kinds 5, 9, 11, 12, 17, 18
// and 53, left to right. Each cell has a label with its kind number below its drawing. Dimensions
// are blue (colour 1) on level 10, the geometry they measure green (colour 2) on level 2, the
// labels colour 0 on level 3. Some points are associative: the linear kind 1 and the note measure
// elements read after them (drawn at the end of the pass), the centre mark one read before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dgn_builder.h"

namespace dimkinds {

constexpr std::int32_t kCellWidth = 20000;
constexpr std::int32_t kCellHeight = 30000;
constexpr std::int32_t kSheetWidth = 7 * kCellWidth;
constexpr std::int32_t kSheetHeight = 2 * kCellHeight;

constexpr int kDimensionColor = 1; // blue
constexpr int kGeometryColor = 2;  // green
constexpr int kLabelColor = 0;
constexpr int kDimensionLevel = 10;
constexpr int kGeometryLevel = 2;
constexpr int kLabelLevel = 3;

struct Spot {
    std::int32_t x;
    std::int32_t y;
};

// One kind's place on the sheet: the points on its lines, arcs and terminators that are
// drawn (`inked`), one that lies inside its drawing and stays blank, and its texts with a
// box each inside which their strokes lie.
struct TextBox {
    std::string text;
    Spot low;
    Spot high;
};
struct KindLayout {
    int kind;
    const char* name;
    Spot cell; // lower left corner
    std::vector<Spot> inked;
    Spot blank;
    std::vector<TextBox> texts;
};

// The fourteen kinds in the order of the design's elements.
const std::vector<KindLayout>& Layout();

// The whole design, 2-D, ready for Design::ToBytes().
dgntest::Design Design();

} // namespace dimkinds
