// Small text helpers of the command line and of what dgnhost prints.
#pragma once

#include <string>
#include <vector>

namespace dgnhost {

// ASCII letters compared ignoring case.
bool SameIgnoringCase(const std::string& a, const std::string& b);
// "1", "true", "on", "yes" and "0", "false", "off", "no", in any case; false for anything else.
bool ParseBool(const std::string& text, bool* value);
// "a, b, c".
std::string Joined(const std::vector<std::string>& items);

} // namespace dgnhost
