/*
 * Turns 16-bit texts, Radix-50 words and doubles into NUL-terminated strings, and shortens such
 * strings in place. No state is kept between calls. Only FormatFixed is told the size of its
 * output; the other writers rely on the caller having made room.
 */
#include "dgn_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

std::size_t WideTextToMultiByte(const char* text, std::size_t bytes, char* out) {
    DgnTextCodes codes(text, bytes);
    std::size_t n = 0;
    for (unsigned code; codes.Next(&code);) {
        if (code < 0x100) {
            out[n++] = static_cast<char>(code);
        } else if ((code & 0xFFu) == 0) {
            out[n++] = '?';
        } else {
            out[n++] = static_cast<char>(code >> 8);
            out[n++] = static_cast<char>(code & 0xFFu);
        }
    }
    out[n] = '\0';
    return n;
}

char Rad50Char(unsigned code) {
    if (code == 0) return ' ';
    if (code <= 26) return static_cast<char>('A' + code - 1);
    if (code == 27) return '$';
    if (code == 28) return '.';
    if (code == 29) return '_';
    // Codes 30 to 39 become the digits: 30 + 18 = 48, ASCII '0'.
    return static_cast<char>(code + 18);
}

void Rad50ToText(int count, const std::uint16_t* words, char* out) {
    int n = 0;
    for (int w = 0; n < count; ++w) {
        const unsigned word = words[w];
        // The first character is the highest base-40 digit: 1683 = 1 * 1600 + 2 * 40 + 3 gives
        // ABC.
        const unsigned codes[3] = {word / 1600, (word % 1600) / 40, word % 40};
        for (int i = 0; i < 3 && n < count; ++i)
            out[n++] = Rad50Char(codes[i]);
    }
    out[n > 0 ? n : 0] = '\0';
}

void TrimNumberText(char* text) {
    std::size_t len = std::strlen(text);
    // Without a point the zeros are significant: 100 must not become 1.
    if (std::strchr(text, '.') == nullptr) return;
    while (len > 1 && text[len - 1] == '0')
        text[--len] = '\0';
    if (len > 1 && text[len - 1] == '.') text[--len] = '\0';
}

void TrimTrailingBlanks(char* text) {
    std::size_t len = std::strlen(text);
    while (len > 0 && text[len - 1] == ' ')
        text[--len] = '\0';
}

void FormatFixed(double value, int decimals, char* out, std::size_t size) {
    if (size == 0) return;
    // Room for the widest double in fixed notation: 309 digits, sign, point, decimals.
    char text[512];
    // Holding decimals to 100 limits the result to 411 characters, so it fits text.
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                 std::clamp(decimals, 0, 100));
    const std::size_t length = r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - text) : 0;
    // The NUL takes one byte, and excess digits are cut, not rounded: 12.75 with size 5 gives
    // 12.7.
    const std::size_t kept = std::min(length, size - 1);
    std::memcpy(out, text, kept);
    out[kept] = '\0';
}
