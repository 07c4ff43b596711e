// Text helpers: Radix-50 names and the trimming of formatted numbers and padded fields.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes exactly count characters decoded from consecutive Radix-50 words (three per
// word) and a terminating NUL: out needs count + 1 bytes.
void Rad50ToText(int count, const std::uint16_t* words, char* out);
char Rad50Char(unsigned code);
// Removes trailing zeros after a decimal point, then a dangling point: 2.500 -> 2.5, 3.000 -> 3.
void TrimNumberText(char* text);
// Removes trailing blanks.
void TrimTrailingBlanks(char* text);
// Writes value with `decimals` digits after the point (as "%.*f" does in the C locale,
// whatever the process locale), cut to `size` - 1 characters.
void FormatFixed(double value, int decimals, char* out, std::size_t size);
