// One dimension between two points, as the linear, location and custom linear kinds draw
// it: two witness lines, the dimension line and its terminators, and the small drawing
// steps their texts share (the text colour, the underline, a value at a `*`).
#pragma once

#include <cstddef>

#include "dimension_element.h"
#include "dimension_geometry.h"

class CDgnParser;
class CDgnScaleContext;

namespace dimspan {

// What every dimension of one element shares.
struct Chain {
    CDgnParser& parser;
    CDgnScaleContext& sc;
    const DgnDimensionView& d;
    const double* m; // the dimension rotation M
    double unit;     // UORs per master unit, as a divisor
    double scale;    // of displayed lengths
    int decimals;    // of the accuracy in force
};

// A chain for element d drawn through sc with M.
Chain MakeChain(CDgnParser& parser, CDgnScaleContext& sc, const DgnDimensionView& d,
                const double* m);

// What a drawn span hands its text: the frame, the text rotation read left to right, and
// whether the text was turned by pi.
struct Span {
    dimgeom::WitnessFrame f;
    double tm[9];
    double a; // the readable text direction
    bool flip;
};

// Draws the dimension from P to Q whose line lies h from P along M's y axis (on either
// side, by h's sign): the witness lines (each left out by its point's flag bit 4) and the
// dimension line with its terminators, inside the witness lines or outside them on stubs
// when the provisional text (the value of the provisional length, untrimmed) and two
// leaders do not fit. `terminatorFlags` chooses a stroke at either end (bits 3-5 and 6-8
// of 2); 0 draws arrowheads. False, with nothing drawn, when the dimension line would run
// along the witness lines.
bool DrawSpan(const Chain& c, const DgnDimensionPoint& start, const DgnDimensionPoint& end,
              const double P[3], const double Q[3], double h, std::uint16_t terminatorFlags,
              Span& s);

// The distance of the span's dimension line from Q, which the next span of a chain
// measures from: negative when the line passes between P and Q. Unchanged when the line
// through Q cannot meet it.
double CarriedOffset(const Chain& c, const double P[3], const double Q[3], const Span& s, double h);

// Draws the text of a span, w wide, read left to right: at textX along the dimension line
// h from the point `from` (a turned text starts w further along), one text lift above it,
// in the text colour when the element asks for it; then the underline when flags 2 ask.
void DrawSpanText(const Chain& c, const Span& s, const double from[3], double textX, double h,
                  const char* text, double w);

void Add(const double a[3], const double b[3], double out[3]);
void Segment(const Chain& c, const double a[3], const double b[3]);

// Line and fill colour become the text colour when bit 5 of the text flags asks for it;
// RestoreColors puts the element colour back. Both do nothing without the bit.
void UseTextColors(const Chain& c);
void RestoreColors(const Chain& c);

// The underline of a text w long whose anchor (before the lift) is `anchor`: half the text
// lift above it, along the text rotation.
void DrawUnderline(const Chain& c, const double anchor[3], const double tm[9], double w);

// True when the element's font comes from the font resource; false when its texts are
// drawn in the built-in font.
bool ResourceFontDraws(CDgnParser& parser, const DgnDimensionView& d);

// A formatted fraction value made readable in the font that will draw it: the built-in
// font has no fraction shapes, so its fractions are written as digits; a resource font
// keeps its own fraction characters.
void FractionsForFont(const Chain& c, char* text, std::size_t size);

// The value with the chain's decimals, trimmed unless flag bit 4 keeps the zeros.
void FormatDecimal(const Chain& c, double v, char* out, std::size_t size);

// An automatic value text trimmed unless flag bit 4 keeps its zeros; the characters its
// width counts: those left after trimming, or one fewer than an untrimmed text has.
std::size_t FinishValueText(const Chain& c, char* text);

// Replaces the first `*` of the terminated text by the value, as FormatDecimal writes it;
// what follows the `*` stays. Nothing changes without a `*`.
void PutValueAtStar(const Chain& c, double v, char* text, std::size_t size);

} // namespace dimspan
