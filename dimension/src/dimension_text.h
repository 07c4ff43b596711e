// Bounded, locale-independent text helpers of the dimension drawers. Every output is
// terminated and never written past `size` bytes; a text that does not fit is cut.
#pragma once

#include <cstddef>

namespace dimtext {

// The decimals of an accuracy code's format (0x81 one ... 0xC0 seven, 0x80 eight); 0 for
// any other code.
int AccuracyDecimals(unsigned accuracy);
// Appends text (or one character) to the terminated text in out.
void Append(char* out, std::size_t size, const char* text);
void AppendChar(char* out, std::size_t size, char c);
// Copies text into out.
void Copy(char* out, std::size_t size, const char* text);
// A value with `decimals` decimals: the magnitude, with a leading "-" when the value is
// negative and the text shows more than zero.
void FormatValue(double v, int decimals, char* out, std::size_t size);
// Puts a "-" in front of a magnitude's text when the value was negative and the text
// shows more than zero (a digit 1-9 or a fraction character).
void SignMagnitudeText(bool negative, char* text, std::size_t size);
// Writes every fraction character (129-191) of a formatted value as its digits, "n/D",
// after a blank when a digit comes before it: for a font that has no fraction shapes.
void SpellFractions(char* text, std::size_t size);

} // namespace dimtext
