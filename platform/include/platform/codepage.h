// Conversions between 8-bit text and UTF-16. The stand-in's ANSI code page (CP_ACP) is
// Windows-1252, converted exactly in both directions, the five bytes that code page leaves
// undefined included (they map to the C1 controls of the same value); file names given to
// the Linux file system are UTF-8.
#pragma once

#include <cstddef>
#include <string>

#include "platform/winerror.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

UINT GetACP();

// Counts include the terminating null character when the input length is -1. With an
// output size of 0 the functions answer the size needed; an output too small gives 0 and
// ERROR_INSUFFICIENT_BUFFER.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        BOOL* lpUsedDefaultChar);

namespace vnplat {
// Windows-1252 byte to UTF-16 and back; the second answers false for a character the
// code page cannot hold.
char16_t AnsiToWideChar(unsigned char c);
bool WideCharToAnsi(char16_t c, unsigned char* out);

std::u16string AnsiToWide(const std::string& ansi);
std::u16string AnsiToWide(const char* ansi); // null gives ""
// Characters the code page cannot hold become '?'. A null pointer gives "".
std::string WideToAnsi(const char16_t* wide, std::size_t length);
std::string WideToAnsi(const char16_t* wide); // up to the first null character
std::string WideToUtf8(const char16_t* wide, std::size_t length);
std::string WideToUtf8(const char16_t* wide);
std::u16string Utf8ToWide(const std::string& utf8);
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);
} // namespace vnplat
