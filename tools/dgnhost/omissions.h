// What a load left out at its budgets: the filter puts one "NotDrawn:" attribute on the
// loaded node per kind it left something of (its count); dgnhost warns of each on stderr
// and `info` lists them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/atl/atlbase.h"

namespace dgnhost {

struct Omission {
    long long count;
    const char* what; // "shared-cell instances not drawn"
    const char* why;  // "the load's drawing budget was reached"
};

// The kinds with a count above 0, in a fixed order.
std::vector<Omission> OmissionsOf(IUnknown* node);
// "dgnhost: FILE: 7,633 shared-cell instances not drawn: ...", one line per kind.
void WarnOfOmissions(std::FILE* out, const std::string& file, IUnknown* node);
// "not drawn: 7,633 shared-cell instances not drawn: ...", one line per kind, for `info`.
void PrintOmissions(std::FILE* out, IUnknown* node);

} // namespace dgnhost
