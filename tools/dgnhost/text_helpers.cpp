/*
 * Compares and parses words without regard to case and joins lists for printing; ParseBool matches
 * its words through SameIgnoringCase.
 */
#include "text_helpers.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace dgnhost {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // Equal sizes are checked first because std::equal reads b for the whole length of a.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // A negative char passed to tolower is undefined behaviour, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool ParseBool(const std::string& text, bool* value) {
    static const char* const kTrue[] = {"1", "true", "on", "yes"};
    static const char* const kFalse[] = {"0", "false", "off", "no"};
    const auto is = [&](const char* word) { return SameIgnoringCase(text, word); };
    if (std::any_of(std::begin(kTrue), std::end(kTrue), is)) {
        *value = true;
        return true;
    }
    if (std::any_of(std::begin(kFalse), std::end(kFalse), is)) {
        *value = false;
        return true;
    }
    // *value keeps what the caller had.
    return false;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& i : items)
        out += (out.empty() ? "" : ", ") + i;
    // An empty out means no separator yet, so none leads or trails.
    return out;
}

} // namespace dgnhost
