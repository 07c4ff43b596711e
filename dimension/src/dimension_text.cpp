// Dimension text formatting: the decimal format of an accuracy code, stacked fractions,
// feet and inches, and the placement of a text by its justification.
#include "dimension_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dgn_numbers.h"
#include "dgn_parser.h"
#include "dgn_text.h"
#include "dimension_element.h"

namespace dimtext {

// In the handled codes the high bit 0x80 is set, and the position of the one low bit beside it
// gives the decimals: 0x84 has bit 2 set, so 3. Fraction codes 1 to 32 lack the high bit and come
// out as 0.
int AccuracyDecimals(unsigned accuracy) {
    switch (accuracy) {
    case 0x81:
        return 1;
    case 0x82:
        return 2;
    case 0x84:
        return 3;
    case 0x88:
        return 4;
    case 0x90:
        return 5;
    case 0xA0:
        return 6;
    case 0xC0:
        return 7;
    case 0x80:
        return 8;
    default:
        return 0;
    }
}

void Append(char* out, std::size_t size, const char* text) {
    if (size == 0) return;
    std::size_t used = 0;
    // The scan stops at size - 1, so even an out with no terminator inside size is only cut at its
    // last byte, never read past it.
    while (used + 1 < size && out[used] != '\0')
        ++used;
    while (*text != '\0' && used + 1 < size)
        out[used++] = *text++;
    out[used] = '\0';
}

void AppendChar(char* out, std::size_t size, char c) {
    const char text[2] = {c, '\0'};
    Append(out, size, text);
}

// The text must not lie in out, which is emptied before the first character is read.
void Copy(char* out, std::size_t size, const char* text) {
    if (size == 0) return;
    out[0] = '\0';
    Append(out, size, text);
}

// The sign is decided from the characters, not the value: -0.004 at two decimals reads "0.00" and
// stays unsigned, so no "-0.00" is drawn.
void SignMagnitudeText(bool negative, char* text, std::size_t size) {
    if (!negative || size < 2) return;
    bool shows = false;
    for (const char* c = text; *c != '\0' && !shows; ++c) {
        // Where char is signed, fraction characters are negative and would fail the 0x80 test
        // without this cast.
        const auto u = static_cast<unsigned char>(*c);
        shows = (u >= '1' && u <= '9') || u >= 0x80;
    }
    if (!shows) return;
    std::size_t length = std::strlen(text);
    // With size 8 and seven characters, six are kept, shifted by one, and the terminator lands on
    // byte 7.
    if (length + 2 > size) length = size - 2; // the last character gives way to the sign
    std::memmove(text + 1, text, length);
    text[0] = '-';
    text[length + 1] = '\0';
}

// Built in a second buffer because one character grows to three or more. Character 131 has rest 3
// and half 2, which gives 3/4.
void SpellFractions(char* text, std::size_t size) {
    if (size == 0) return;
    char spelled[dimlayout::kTextBytes];
    spelled[0] = '\0';
    bool changed = false;
    char previous = '\0';
    for (const char* at = text; *at != '\0'; previous = *at++) {
        const auto code = static_cast<unsigned char>(*at);
        if (code < 129 || code > 191) {
            AppendChar(spelled, sizeof spelled, *at);
            continue;
        }
        // Code 128 + D/2 + (n - 1)/2: D/2 is the highest power of two in code - 128.
        const int rest = code - 128;
        int half = 1;
        while (half * 2 <= rest)
            half *= 2;
        char digits[16];
        // The blank keeps a whole number apart from its numerator: "2" before 131 becomes "2 3/4",
        // not "23/4".
        std::snprintf(digits, sizeof digits, "%s%d/%d",
                      previous >= '0' && previous <= '9' ? " " : "", 2 * (rest - half) + 1,
                      2 * half);
        Append(spelled, sizeof spelled, digits);
        changed = true;
    }
    // An unchanged text is not copied back, so it is not cut to the size of the local buffer.
    if (changed) Copy(text, size, spelled);
}

void FormatValue(double v, int decimals, char* out, std::size_t size) {
    FormatFixed(std::fabs(v), decimals, out, size);
    SignMagnitudeText(v < 0.0, out, size);
}

} // namespace dimtext

namespace {

// The denominator of a fraction code: 2c for 1, 2, 4, 8, 16, 32; 0 for any other code.
int FractionDenominator(int c) {
    switch (c) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 32:
        return 2 * c;
    default:
        return 0;
    }
}

void AppendNumber(char* out, std::size_t size, long long n) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", n);
    dimtext::Append(out, size, text);
}

} // namespace

void CDgnParser::GetAccuracyFormat(unsigned accuracy, char format[16]) {
    std::snprintf(format, 16, "%%1.%df", dimtext::AccuracyDecimals(accuracy));
}

// The numerator n over 2c must be in lowest terms: 3/8 is c = 4, n = 3 and gives 133, but an even
// n = 2 would give 133 as well.
int CDgnParser::GetFractionGlyph(int c, int n) {
    if (c == 1) return 129;
    if (FractionDenominator(c) == 0 || n <= 0 || n >= 2 * c) return 0;
    return 128 + c + n / 2;
}

// A zero whole part is not written, so 0.5 becomes the fraction character alone and a value that
// rounds to zero leaves an empty text. A code without a denominator drops the fraction.
void CDgnParser::FormatFraction(char* out, std::size_t size, double v, int c) {
    if (size == 0) return;
    out[0] = '\0';
    const double magnitude = std::fabs(v);
    const double whole = std::trunc(magnitude);
    long long units = dgn::ToDesignUnits(whole);
    int glyph = 0;
    if (const int denominator = FractionDenominator(c)) {
        // The fraction in steps of 1/D, rounded to the nearest step.
        int n = dgn::ToDesignUnits((magnitude - whole) / (1.0 / denominator) + 0.5);
        int d = denominator;
        if (n == d) {
            ++units; // rounds up to the next whole number
        } else if (n > 0 && n < d) {
            // For 2.76 in eighths n is 6, reduced here to 3/4. The loop ends because n is above
            // zero.
            while (n % 2 == 0) {
                n /= 2;
                d /= 2;
            }
            glyph = GetFractionGlyph(d / 2, n);
        }
    }
    if (units != 0) AppendNumber(out, size, units);
    if (glyph != 0) dimtext::AppendChar(out, size, static_cast<char>(glyph));
    dimtext::SignMagnitudeText(v < 0.0, out, size);
}

void CDgnParser::FormatFeetInches(char* out, std::size_t size, double v, int c, bool dash) const {
    if (size == 0) return;
    out[0] = '\0';
    const char separator = dash ? '-' : ' ';
    const double magnitude = std::fabs(v);
    const double wholeFeet = std::trunc(magnitude);
    long long feet = dgn::ToDesignUnits(wholeFeet);
    const double f = magnitude - wholeFeet;
    if (f == 0.0) {
        AppendNumber(out, size, feet);
        dimtext::AppendChar(out, size, '\'');
        dimtext::AppendChar(out, size, separator);
        dimtext::AppendChar(out, size, '0');
    } else {
        const double inches = f * design.subPerMaster;
        const double wholeInches = std::trunc(inches);
        long long n = dgn::ToDesignUnits(wholeInches);
        double g = inches - wholeInches;
        const int denominator = FractionDenominator(c);
        // Half a fraction step, the limit for snapping to a whole inch. Without a denominator it
        // is 0, so neither test below changes g.
        const double half = denominator != 0 ? 1.0 / denominator / 2.0 : 0.0;
        if (half > g) g = 0.0;
        if (half > 1.0 - g) { // rounds up to the next whole inch
            g = 0.0;
            // With 12 inches to the foot and sixteenths, 5 feet 11.98 inches carries to 6 feet 0,
            // not 5 feet 12.
            if (++n >= design.subPerMaster) {
                ++feet;
                n = 0;
            }
        }
        if (feet != 0) {
            AppendNumber(out, size, feet);
            dimtext::AppendChar(out, size, '\'');
            dimtext::AppendChar(out, size, separator);
        }
        if (g == 0.0) {
            AppendNumber(out, size, n);
        } else {
            // After written feet, a fraction below one inch needs its zero, since FormatFraction
            // leaves out a zero whole part.
            if (inches < 1.0 && out[0] != '\0') dimtext::AppendChar(out, size, '0');
            char fraction[dimlayout::kTextBytes];
            FormatFraction(fraction, sizeof fraction, inches, c);
            dimtext::Append(out, size, fraction);
        }
    }
    // Signed once, over the finished text: the parts above are built from magnitudes.
    dimtext::SignMagnitudeText(v < 0.0, out, size);
}

std::int32_t CDgnParser::AlignDimensionText(int justification, const char* text, std::int32_t xl,
                                            std::int32_t xr, std::int32_t w) {
    // In doubles, exact for every text a drawer holds, so no 32-bit sum can overflow.
    const double length = static_cast<double>(std::strlen(text)) * w;
    switch (justification) {
    case 2:
        // From 0 to 100, four characters of width 10 start at 30. A text wider than the gap starts
        // before xl.
        return dgn::ToDesignUnits(xl + std::trunc((static_cast<double>(xr) - xl - length) / 2.0));
    case 3:
        return dgn::ToDesignUnits(xr - length);
    default:
        return xl;
    }
}
