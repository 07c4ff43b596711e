// Text helpers: the characters of a text, Radix-50 names and the trimming of formatted
// numbers and padded fields.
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

// The first two bytes of a text of 16-bit characters (the word 0xFDFF).
constexpr unsigned char DGN_WIDE_TEXT_MARKER[2] = {0xFF, 0xFD};

// The character codes of a text of `bytes` bytes at most: its 8-bit bytes, or, after the
// marker, its 16-bit little-endian words. The text ends at a code of 0 or where its bytes
// do; an odd last byte of a 16-bit text is no character.
class DgnTextCodes {
public:
    DgnTextCodes(const char* text, std::size_t bytes)
        : p_(reinterpret_cast<const unsigned char*>(text)), end_(p_ + bytes),
          wide_(bytes >= 2 && p_[0] == DGN_WIDE_TEXT_MARKER[0] &&
                p_[1] == DGN_WIDE_TEXT_MARKER[1]) {
        if (wide_) p_ += 2;
    }
    bool Wide() const { return wide_; }
    // The next code, or false at the end of the text.
    bool Next(unsigned* code) {
        const std::size_t step = wide_ ? 2 : 1;
        if (static_cast<std::size_t>(end_ - p_) < step) return false;
        const unsigned c = wide_ ? p_[0] | p_[1] << 8 : p_[0];
        if (c == 0) return false;
        p_ += step;
        *code = c;
        return true;
    }

private:
    const unsigned char* p_;
    const unsigned char* end_;
    bool wide_;
};

// Writes the codes of a 16-bit text (one whose DgnTextCodes are Wide) as the multi-byte
// string of the double-byte code pages such texts are written in, NUL-terminated: a code
// below 256 as its one byte, any other as two bytes, high byte first; a code whose low
// byte is 0, a trail byte no such code page has, as "?". The marker is not written. out
// needs the text's byte count (the marker's two bytes make room for the NUL). Returns the
// length written.
std::size_t WideTextToMultiByte(const char* text, std::size_t bytes, char* out);
