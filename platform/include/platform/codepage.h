// Conversions between 8-bit text and UTF-16. The module's 8-bit text is Windows-1252, named
// as such wherever the module converts, whatever code page the process runs in. The
// stand-in's ANSI code page (CP_ACP) is that code page too, converted exactly in both
// directions, the five bytes it leaves undefined included (they map to the C1 controls of
// the same value); file names given to the Linux file system are UTF-8.
#pragma once

#include <cstddef>
#include <string>

#include "platform/winerror.h"

constexpr UINT CP_1252 = 1252;

#ifndef _WIN32

constexpr UINT CP_ACP = 0;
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

#endif // _WIN32

namespace vnplat {
// UTF-16 text as the platform's strings hold it.
using OleString = std::basic_string<OLECHAR>;

// Windows-1252 byte to UTF-16 and back; the second answers false for a character the
// code page cannot hold.
OLECHAR AnsiToWideChar(unsigned char c);
bool WideCharToAnsi(OLECHAR c, unsigned char* out);

OleString AnsiToWide(const std::string& ansi);
OleString AnsiToWide(const char* ansi); // null gives ""
// Characters the code page cannot hold become '?'. A null pointer gives "".
std::string WideToAnsi(const OLECHAR* wide, std::size_t length);
std::string WideToAnsi(const OLECHAR* wide); // up to the first null character
std::string WideToUtf8(const OLECHAR* wide, std::size_t length);
std::string WideToUtf8(const OLECHAR* wide);
OleString Utf8ToWide(const std::string& utf8);
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);
} // namespace vnplat
