// _controlfp over <cfenv>.
#include <cfenv>

#include "platform/fpcontrol.h"

namespace {

// Emulates the Windows floating-point control word on the C floating-point environment. Current
// rebuilds the word from the live environment plus two thread-local parts, and _controlfp merges
// the caller's bits into it, applies the groups named in the mask and reads the result back. The
// table pairs Windows exception bits with their <cfenv> flags and serves both directions.
struct Mapping {
    unsigned int mask;
    int except;
};
constexpr Mapping kExceptions[] = {{_EM_INEXACT, FE_INEXACT},
                                   {_EM_UNDERFLOW, FE_UNDERFLOW},
                                   {_EM_OVERFLOW, FE_OVERFLOW},
                                   {_EM_ZERODIVIDE, FE_DIVBYZERO},
                                   {_EM_INVALID, FE_INVALID}};

// The parts with no counterpart in the environment, per thread like the real word.
thread_local unsigned int t_denormalMask = _EM_DENORMAL;
// Only remembered and reported back; setting it does not change how arithmetic is done.
thread_local unsigned int t_precision = _PC_53;

unsigned int Current() {
    unsigned int word = t_denormalMask | t_precision;
    int enabled = 0;
#if defined(__GLIBC__)
    enabled = fegetexcept();
#endif
    // The senses are opposite: a set Windows bit masks an exception, while fegetexcept lists those
    // that trap. Without glibc enabled stays 0, so all five read as masked.
    for (const Mapping& m : kExceptions)
        if (!(enabled & m.except)) word |= m.mask;
    switch (std::fegetround()) {
    case FE_DOWNWARD:
        word |= _RC_DOWN;
        break;
    case FE_UPWARD:
        word |= _RC_UP;
        break;
    case FE_TOWARDZERO:
        word |= _RC_CHOP;
        break;
    default:
        break;
    }
    return word;
}

} // namespace

unsigned int _controlfp(unsigned int newValue, unsigned int mask) {
    // Bits outside the mask keep their current value, so a mask of 0 only reads the word.
    const unsigned int word = (Current() & ~mask) | (newValue & mask);
    if (mask & _MCW_RC) {
        switch (word & _MCW_RC) {
        case _RC_DOWN:
            std::fesetround(FE_DOWNWARD);
            break;
        case _RC_UP:
            std::fesetround(FE_UPWARD);
            break;
        case _RC_CHOP:
            std::fesetround(FE_TOWARDZERO);
            break;
        default:
            std::fesetround(FE_TONEAREST);
            break;
        }
    }
    if (mask & _MCW_EM) {
        t_denormalMask = word & _EM_DENORMAL;
#if defined(__GLIBC__)
        int enable = 0;
        for (const Mapping& m : kExceptions)
            if (!(word & m.mask)) enable |= m.except;
        // Masked exceptions are switched off and the rest on, so the trap set matches the word
        // whatever was enabled before.
        fedisableexcept(FE_ALL_EXCEPT & ~enable);
        if (enable) feenableexcept(enable);
#endif
    }
    if (mask & _MCW_PC) t_precision = word & _MCW_PC;
    return Current();
}

unsigned int _clearfp() {
    unsigned int status = 0;
    // Read before the flags are cleared below, as the result describes what had been raised. It
    // uses the _EM_ bits from the table; a denormal operand has no entry there and is not
    // reported.
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    for (const Mapping& m : kExceptions)
        if (raised & m.except) status |= m.mask;
    std::feclearexcept(FE_ALL_EXCEPT);
    return status;
}
