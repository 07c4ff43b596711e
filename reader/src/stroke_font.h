// The built-in stroke font: 98 glyphs of straight line segments, used for text whose
// font the font resource does not hold. Glyph units: the baseline is y = 0, capitals
// reach y = 1.0, descenders go down to y = -0.2, x runs from 0 to at most 0.8 and stays
// at least 0.2 short of the glyph's advance.
//
// Glyphs 0-94 are the printable characters 32 (space) to 126 (~) in code order; 95 is a
// degree sign, 96 a plus-minus sign and 97 a diameter sign.
#pragma once

#include <cstdint>

struct StrokeSegment {
    float x1, y1, x2, y2;
};

// A glyph's segments are consecutive in kStrokeSegments, and the glyphs follow each
// other in index order: glyph g + 1 starts where glyph g ends.
struct StrokeGlyph {
    std::uint8_t count;      // number of segments
    std::uint16_t first;     // index of the first segment
    std::uint8_t widthClass; // index into kStrokeAdvances
};

constexpr int kStrokeSegmentCount = 528;
constexpr int kStrokeGlyphCount = 98;
constexpr int kStrokeWidthClassCount = 4;

constexpr int kStrokeGlyphDegree = 95;
constexpr int kStrokeGlyphPlusMinus = 96;
constexpr int kStrokeGlyphDiameter = 97;

extern const StrokeSegment kStrokeSegments[kStrokeSegmentCount];
extern const StrokeGlyph kStrokeGlyphs[kStrokeGlyphCount];

// Advance per width class, in units of the character width: 1.0, 0.8, 0.6, 0.4.
extern const float kStrokeAdvances[kStrokeWidthClassCount];

// The glyph that draws a character code: for a byte, (c - 32) modulo 256, with 0xB4 drawn
// as the diameter sign and every byte outside 32-129 drawn as a space (glyph 0). Bytes 127,
// 128 and 129 draw the degree, plus-minus and diameter signs. A 16-bit code above 255 has
// no glyph: it is drawn as the font's default character, the space.
int StrokeGlyphIndex(unsigned code);
