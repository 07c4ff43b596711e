// Why a command did not complete: the reason in words and, when a call failed, its result.
#pragma once

#include <string>

#include "platform/types.h"

namespace dgnhost {

struct Failure {
    std::string reason;
    HRESULT hr = S_OK;
    bool hasResult = false;
    bool stopped = false; // Ctrl-C
    bool usage = false;   // the command line asked for something the file cannot give

    static Failure Because(std::string reason) { return {std::move(reason), S_OK, false}; }
    static Failure Because(std::string reason, HRESULT hr) { return {std::move(reason), hr, true}; }
    static Failure Stopped() {
        Failure f;
        f.reason = "stopped";
        f.stopped = true;
        return f;
    }
};

// "reason (E_FAIL 0x80004005)", or the reason alone.
std::string Describe(const Failure& failure);

} // namespace dgnhost
