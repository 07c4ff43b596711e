// Where the showcase design puts its elements, in design units (y grows upward), for the
// generator and for the tests that look for them in a picture. The sheet is framed by a
// rectangle from (0, 0) to (kSheetWidth, kSheetHeight).
#pragma once

#include <cstdint>

namespace showcase {

struct Spot {
    std::int32_t x;
    std::int32_t y;
};

constexpr std::int32_t kSheetWidth = 100000;
constexpr std::int32_t kSheetHeight = 70000;

// Colour indexes of the default colour table.
constexpr int kWhite = 0;
constexpr int kBlue = 1;
constexpr int kGreen = 2;
constexpr int kRed = 3;
constexpr int kYellow = 4;
constexpr int kMagenta = 5;
constexpr int kOrange = 6;
constexpr int kCyan = 7;
constexpr int kDarkGrey = 8;

// Levels and their names.
constexpr int kLevelFrame = 1;
constexpr int kLevelLines = 2;
constexpr int kLevelAreas = 3;
constexpr int kLevelCurves = 4;
constexpr int kLevelText = 5;
constexpr int kLevelCells = 6;

// The frame's bottom edge, dark grey, weight 2: its midpoint.
constexpr Spot kFrameBottomMiddle = {kSheetWidth / 2, 0};
// A solid red square in the upper left part of the sheet.
constexpr Spot kRedSquareLow = {6000, 36000};
constexpr Spot kRedSquareHigh = {24000, 50000};
constexpr Spot kRedSquareCentre = {15000, 43000};
// A green hatched square beside it.
constexpr Spot kHatchedLow = {30000, 36000};
constexpr Spot kHatchedHigh = {48000, 50000};
// A cyan complex shape: a rectangle with a half-circle on top.
constexpr Spot kComplexInside = {63000, 40000};
// An orange square with a square hole: a cell of grouped holes.
constexpr Spot kHoleCellLow = {78000, 34000};
constexpr Spot kHoleCellHigh = {96000, 52000};
constexpr Spot kHoleLow = {83000, 39000};
constexpr Spot kHoleHigh = {91000, 47000};
constexpr Spot kHoleCentre = {87000, 43000};
constexpr Spot kHoleCellSolid = {80500, 43000}; // orange, between the outline and the hole
// A yellow filled circle in the lower right part.
constexpr Spot kYellowCircleCentre = {88000, 15000};
constexpr std::int32_t kYellowCircleRadius = 6000;
// The title, in colour 0 (white), upper left.
constexpr Spot kTitleOrigin = {6000, 61000};

// The view besides the default one: the sheet turned by this many degrees.
constexpr double kRotatedViewDegrees = 30.0;

} // namespace showcase
