// The host engine as the import and export fuzz targets use it: installed once, started
// afresh for every input without its records (the journal and the kept drawing cost more
// than the module's own work), and checked at the end for anything left alive.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/engine.h"
#include "platform/registry.h"

namespace fuzzhost {

inline void Install() {
    vnplat::RegistryClear();
    if (FAILED(vnhost::Install())) std::abort();
}

inline void StartInput() {
    vnhost::Reset();
    vnhost::EnableJournal(false);
    vnhost::KeepDrawing(false); // the module's calls are made all the same
}

// Aborts, naming what ran, when a host object, string, array, stream, task memory or
// registry handle is still alive.
inline void ExpectNothingAlive(const char* what) {
    vnhost::ClearFaults();
    const std::string leaks = vnhost::Leaks();
    if (leaks.empty()) return;
    std::fprintf(stderr, "%s left objects alive: %s\n", what, leaks.c_str());
    std::abort();
}

} // namespace fuzzhost
