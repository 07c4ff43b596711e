/*
 * Formats a failure as text; when the result's name is just its hex form, that is printed once,
 * not twice.
 */
#include "failure.h"

#include <cstdio>

#include "host/engine.h"

namespace dgnhost {

std::string Describe(const Failure& failure) {
    if (!failure.hasResult) return failure.reason;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(failure.hr));
    const std::string name = vnhost::ResultName(failure.hr);
    return failure.reason + " (" + (name == hex ? name : name + " " + hex) + ")";
}

} // namespace dgnhost
