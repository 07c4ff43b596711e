// Windows-1252 and UTF-8 against UTF-16, the same tables on the platform and on the
// stand-in; the stand-in's Win32 conversion functions are made of them too.
#include <cstring>

#include "platform/codepage.h"

namespace {

// Bytes 0x80-0x9F of Windows-1252; the rest of the code page equals Latin-1.
constexpr OLECHAR kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes UTF-8; malformed sequences become U+FFFD.
vnplat::OleString DecodeUtf8(const unsigned char* s, std::size_t n) {
    vnplat::OleString out;
    // No sequence yields more UTF-16 units than it has bytes, so this reservation is enough.
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        // The defaults describe a bad lead byte: one replacement character, one byte consumed.
        // 0xC0 and 0xC1 stay in this case because they could only start overlong forms.
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c < 0xE0) {
            len = 2;
        } else if (c >= 0xE0 && c < 0xF0) {
            len = 3;
        } else if (c >= 0xF0 && c < 0xF5) {
            len = 4;
        }
        if (len > 1) {
            // The sequence is cut off by the end of the input. Only its lead byte is consumed; the
            // bytes left are then judged on their own.
            if (len > n - i) {
                len = 1;
            } else {
                // The shift keeps the lead byte's payload bits. For E2 82 AC the mask is 0x0F,
                // giving 2; the next bytes make it 0x82 and then 0x20AC.
                cp = c & (0x7F >> len);
                for (std::size_t k = 1; k < len; ++k) {
                    if ((s[i + k] & 0xC0) != 0x80) {
                        cp = 0xFFFD;
                        // Consumes only the bytes before the offending one, which may start a
                        // valid character: E2 82 41 gives U+FFFD and then the letter A.
                        len = k;
                        break;
                    }
                    cp = (cp << 6) | (s[i + k] & 0x3F);
                }
                // Well-formed bits can still be invalid: a longer form than needed, a value past
                // U+10FFFF or a surrogate. The whole sequence then becomes one replacement
                // character.
                const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
                if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
            }
        }
        // Characters above U+FFFF need a surrogate pair. U+1F600 leaves 0xF600, whose upper bits
        // 0x3D give D83D and lower bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<OLECHAR>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<OLECHAR>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<OLECHAR>(cp));
        }
        i += len;
    }
    return out;
}

std::string EncodeUtf8(const OLECHAR* w, std::size_t n) {
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = w[i];
        // A high surrogate followed by a low one is joined into one character, and the extra
        // increment skips the second half. The bounds test comes first so that the last unit never
        // reads past the input.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // A surrogate without its partner has no UTF-8 form, so it becomes U+FFFD.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::size_t WideLength(const OLECHAR* w) {
    std::size_t n = 0;
    while (w[n])
        ++n;
    return n;
}

} // namespace

OLECHAR vnplat::AnsiToWideChar(unsigned char c) {
    // Every byte has a result: 0x80 gives U+20AC through the table, while 0xE9 stays U+00E9.
    return (c >= 0x80 && c < 0xA0) ? kHigh1252[c - 0x80] : static_cast<OLECHAR>(c);
}

// The reverse of AnsiToWideChar. On false the output is left untouched, which WideToAnsi uses to
// keep its question mark.
bool vnplat::WideCharToAnsi(OLECHAR c, unsigned char* out) {
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
        *out = static_cast<unsigned char>(c);
        return true;
    }
    // Characters U+0080 to U+009F also come here and match only where the table maps a byte to
    // itself: U+0081 is found, U+0080 is not.
    for (int i = 0; i < 32; ++i) {
        if (kHigh1252[i] == c) {
            *out = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

vnplat::OleString vnplat::AnsiToWide(const std::string& ansi) {
    // One byte always makes one character, so the length is known beforehand and embedded nulls
    // survive.
    vnplat::OleString out(ansi.size(), OLECHAR{0});
    for (std::size_t i = 0; i < ansi.size(); ++i)
        out[i] = AnsiToWideChar(static_cast<unsigned char>(ansi[i]));
    return out;
}

vnplat::OleString vnplat::AnsiToWide(const char* ansi) {
    return ansi ? AnsiToWide(std::string(ansi)) : vnplat::OleString();
}

std::string vnplat::WideToAnsi(const OLECHAR* wide, std::size_t length) {
    std::string out;
    if (!wide) return out;
    out.resize(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Preset for characters the code page lacks. A surrogate pair is two units and so becomes
        // two question marks.
        unsigned char c = '?';
        WideCharToAnsi(wide[i], &c);
        out[i] = static_cast<char>(c);
    }
    return out;
}

std::string vnplat::WideToAnsi(const OLECHAR* wide) {
    return wide ? WideToAnsi(wide, WideLength(wide)) : std::string();
}

std::string vnplat::WideToUtf8(const OLECHAR* wide, std::size_t length) {
    return wide ? EncodeUtf8(wide, length) : std::string();
}

std::string vnplat::WideToUtf8(const OLECHAR* wide) {
    return wide ? EncodeUtf8(wide, WideLength(wide)) : std::string();
}

vnplat::OleString vnplat::Utf8ToWide(const std::string& utf8) {
    return DecodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
}

std::string vnplat::AnsiToUtf8(const std::string& ansi) {
    const vnplat::OleString w = AnsiToWide(ansi);
    return EncodeUtf8(w.data(), w.size());
}

std::string vnplat::Utf8ToAnsi(const std::string& utf8) {
    // Goes through UTF-16, so malformed UTF-8 first becomes U+FFFD and then, having no ANSI form,
    // a question mark.
    const vnplat::OleString w = Utf8ToWide(utf8);
    return WideToAnsi(w.data(), w.size());
}

#ifndef _WIN32

namespace {

// Each thread has its own last error, so a failure in one does not disturb another.
thread_local DWORD t_lastError = 0;

bool IsAnsi(UINT cp) {
    return cp == CP_ACP || cp == CP_1252;
}

// Copies a converted result into the caller's buffer under the platform's size rules.
template <class Out, class Str> int Deliver(const Str& result, Out* dst, int dstSize) {
    const int needed = static_cast<int>(result.size());
    // Size 0 is a query: the needed length is returned and the destination is not touched, so it
    // may be null.
    if (dstSize == 0) return needed;
    if (!dst || dstSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // No terminator is added. The output has one only when the converted input included it.
    std::memcpy(dst, result.data(), result.size() * sizeof(Out));
    return needed;
}

} // namespace

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD dwErrCode) {
    t_lastError = dwErrCode;
}
UINT GetACP() {
    return CP_1252;
}

int MultiByteToWideChar(UINT CodePage, DWORD, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
    try {
        if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
            (!IsAnsi(CodePage) && CodePage != CP_UTF8)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // A length of -1 means null-terminated input. The terminator is counted and converted too,
        // so the result includes it: ab gives 3.
        const std::size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1
                                                : static_cast<std::size_t>(cbMultiByte);
        const std::string in(lpMultiByteStr, n);
        const vnplat::OleString out =
            IsAnsi(CodePage) ? vnplat::AnsiToWide(in)
                             : DecodeUtf8(reinterpret_cast<const unsigned char*>(in.data()), n);
        return Deliver(out, lpWideCharStr, cchWideChar);
    } catch (...) {
        // Allocation can throw inside the conversion; callers of this API expect 0 and a last
        // error instead of an exception.
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return 0;
    }
}

int WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        BOOL* lpUsedDefaultChar) {
    try {
        // The default character and its flag apply only to the ANSI code page; passing either with
        // UTF-8 is refused.
        if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
            (!IsAnsi(CodePage) && CodePage != CP_UTF8) ||
            (CodePage == CP_UTF8 && (lpDefaultChar || lpUsedDefaultChar))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const std::size_t n = cchWideChar == -1 ? WideLength(lpWideCharStr) + 1
                                                : static_cast<std::size_t>(cchWideChar);
        std::string out;
        if (CodePage == CP_UTF8) {
            out = EncodeUtf8(lpWideCharStr, n);
        } else {
            const char fallback = lpDefaultChar ? *lpDefaultChar : '?';
            bool usedDefault = false;
            out.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                unsigned char c = 0;
                if (!vnplat::WideCharToAnsi(lpWideCharStr[i], &c)) {
                    c = static_cast<unsigned char>(fallback);
                    usedDefault = true;
                }
                out[i] = static_cast<char>(c);
            }
            // Set before delivery, so a size query or a buffer that is too small still reports
            // whether the fallback was used.
            if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
        }
        return Deliver(out, lpMultiByteStr, cbMultiByte);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return 0;
    }
}

#endif // _WIN32
