// The C runtime's floating-point control word, mapped onto <cfenv>: the rounding mode is
// the environment's, an exception bit set in the mask means the exception does not trap
// (traps are enabled through the C library's exception-enable control where it has one).
// The denormal mask and the precision field are kept but have no effect here.
#pragma once

#include "platform/types.h"

#ifndef _WIN32

constexpr unsigned int _EM_INEXACT = 0x00000001;
constexpr unsigned int _EM_UNDERFLOW = 0x00000002;
constexpr unsigned int _EM_OVERFLOW = 0x00000004;
constexpr unsigned int _EM_ZERODIVIDE = 0x00000008;
constexpr unsigned int _EM_INVALID = 0x00000010;
constexpr unsigned int _EM_DENORMAL = 0x00080000;
constexpr unsigned int _MCW_EM = 0x0008001F;

constexpr unsigned int _RC_NEAR = 0x00000000;
constexpr unsigned int _RC_DOWN = 0x00000100;
constexpr unsigned int _RC_UP = 0x00000200;
constexpr unsigned int _RC_CHOP = 0x00000300;
constexpr unsigned int _MCW_RC = 0x00000300;

constexpr unsigned int _PC_64 = 0x00000000;
constexpr unsigned int _PC_53 = 0x00010000;
constexpr unsigned int _PC_24 = 0x00020000;
constexpr unsigned int _MCW_PC = 0x00030000;

constexpr unsigned int _CW_DEFAULT = _RC_NEAR | _PC_53 | _MCW_EM;

// Sets the bits of `mask` to those of `newValue` and answers the resulting control
// word; a mask of 0 only reads it.
unsigned int _controlfp(unsigned int newValue, unsigned int mask);
// Clears the exception status flags and answers them as they were.
unsigned int _clearfp();

#endif // _WIN32
