// What the pictures share: the mapping of the page to pixels and the text output.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace dgnhost {

// Page units to pixels: x to the right, y up or down as the node's "DirectionY" says.
struct Mapping {
    double scale = 1, ox = 0, oy = 0;
    double sy = -1; // -1: the page's y grows upward
    long width = 0, height = 0;
    double X(double x) const { return ox + scale * x; }
    double Y(double y) const { return oy + sy * scale * y; }
};

// Text output through a buffer of its own; the first write error is kept.
class Writer {
public:
    explicit Writer(std::FILE* out) : out_(out) { buffer_.reserve(kFlushAt + 4096); }
    Writer& operator<<(const char* text) {
        buffer_ += text;
        return Check();
    }
    Writer& operator<<(const std::string& text) {
        buffer_ += text;
        return Check();
    }
    Writer& Number(double v) {
        AppendNumber(&buffer_, v);
        return Check();
    }
    // A number with nine significant digits, for scales and transforms.
    Writer& Precise(double v) {
        char text[64];
        auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 9);
        buffer_.append(text, r.ptr);
        return Check();
    }
    bool Flush() {
        if (!buffer_.empty() &&
            std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size())
            failed_ = true;
        buffer_.clear();
        return !failed_;
    }
    bool Failed() const { return failed_; }

    // A number with at most two decimals, without trailing zeros.
    static void AppendNumber(std::string* s, double v) {
        char text[400]; // room for the largest double in fixed notation (309 digits)
        if (std::fabs(v) < 0.005) v = 0;
        // Most numbers (coordinates rounded to hundredths) lie next to a whole number of
        // hundredths, far from a half: that number is the decimal rounding, written directly.
        // Others take the general conversion.
        if (std::fabs(v) < 1e12) {
            const double hundredths = v * 100;
            const long long n = std::llround(hundredths);
            if (std::fabs(hundredths - static_cast<double>(n)) < 0.25) {
                AppendHundredths(s, n);
                return;
            }
        }
        auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
        char* end = r.ptr;
        while (end > text && end[-1] == '0')
            --end;
        if (end > text && end[-1] == '.') --end;
        s->append(text, end);
    }

    // The number of `hundredths` (a whole number, as std::round gives it) divided by 100, as
    // AppendNumber writes that quotient.
    static void AppendHundredths(std::string* s, double hundredths) {
        if (std::fabs(hundredths) < 1e14)
            AppendHundredths(s, static_cast<long long>(hundredths));
        else
            AppendNumber(s, hundredths / 100);
    }

    // The same as AppendHundredths into `out`, which has room for kHundredthsRoom
    // characters; the end of what it wrote, or null for a value of 1e14 hundredths or more
    // (AppendHundredths then writes it).
    static constexpr std::size_t kHundredthsRoom = 24;
    static char* PutHundredths(char* out, double hundredths) {
        if (!(std::fabs(hundredths) < 1e14)) return nullptr;
        char text[32];
        char* end = text + sizeof text;
        char* p = Digits(end, static_cast<long long>(hundredths));
        const std::size_t n = static_cast<std::size_t>(end - p);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = p[i];
        return out + n;
    }

private:
    // n / 100 in decimals, without trailing zeros.
    static void AppendHundredths(std::string* s, long long n) {
        char text[32];
        char* end = text + sizeof text;
        s->append(Digits(end, n), end);
    }
    // n / 100 in decimals, without trailing zeros, written backwards to end at `end`; where
    // it starts.
    static char* Digits(char* end, long long n) {
        char* p = end;
        const bool negative = n < 0;
        unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(n)
                                        : static_cast<unsigned long long>(n);
        const unsigned fraction = static_cast<unsigned>(u % 100);
        u /= 100;
        if (fraction != 0) {
            if (fraction % 10 != 0) *--p = static_cast<char>('0' + fraction % 10);
            *--p = static_cast<char>('0' + fraction / 10);
            *--p = '.';
        }
        do {
            *--p = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (negative) *--p = '-';
        return p;
    }

    static constexpr std::size_t kFlushAt = 1 << 20;
    Writer& Check() {
        if (buffer_.size() >= kFlushAt) Flush();
        return *this;
    }
    std::FILE* out_;
    std::string buffer_;
    bool failed_ = false;
};

} // namespace dgnhost
