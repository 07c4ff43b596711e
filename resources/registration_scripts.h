// The registration scripts, as the build embeds them from the .rgs files beside this
// header (8-bit text in the ANSI code page).
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace vnres {
struct ScriptResource {
    UINT id;
    const unsigned char* text;
    std::size_t size;
};
extern const ScriptResource kRegistrationScripts[];
extern const std::size_t kRegistrationScriptCount;
} // namespace vnres
