// Compares a text a test produced with a reference file committed beside the tests, so
// that a change in what the reader or the host receives shows in review as a change of
// that file. With DGN_UPDATE_REFERENCES set in the environment the file is written
// instead (then review its diff).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace dgntest {

inline void ExpectMatchesReference(const std::string& actual, const std::string& path) {
    if (std::getenv("DGN_UPDATE_REFERENCES") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no reference " << path << " (DGN_UPDATE_REFERENCES=1 writes it)";
    const std::string expected{std::istreambuf_iterator<char>(in), {}};
    if (actual == expected) return;
    // The first line that differs, for the failure message.
    std::istringstream a(actual), e(expected);
    for (int line = 1;; ++line) {
        std::string lineA, lineE;
        const bool hasA = static_cast<bool>(std::getline(a, lineA));
        const bool hasE = static_cast<bool>(std::getline(e, lineE));
        if (hasA && hasE && lineA == lineE) continue;
        ADD_FAILURE() << path << " differs at line " << line
                      << ":\n  expected: " << (hasE ? lineE : "(end)")
                      << "\n  actual:   " << (hasA ? lineA : "(end)");
        return;
    }
}

} // namespace dgntest
