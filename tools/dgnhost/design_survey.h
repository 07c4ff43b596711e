// What a design file says about itself, read by the host without the filter: its kind
// (from its first bytes), the working units, global origin and view windows of its design
// header, and its elements counted by type from their headers. Element bodies are not
// decoded.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace dgnhost {

enum class FileKind {
    kEmpty,
    kDesign2D,
    kDesign3D,
    kLaterDesign, // a V8 design: a compound document, not a design file of this kind
    kText,
    kOther,
};

struct ElementCount {
    long long total = 0;
    long long deleted = 0;
};

struct DesignSurvey {
    FileKind kind = FileKind::kOther;
    std::uint64_t bytes = 0;
    // From the design header, when the file holds all of it.
    bool hasUnits = false;
    std::uint32_t subPerMaster = 0;
    std::uint32_t unitsPerSub = 0;
    std::string masterName, subName;
    double globalOrigin[3] = {0, 0, 0}; // in design units
    std::array<bool, 8> windowsOn{};
    // Elements up to the end-of-design word or the end of the file.
    std::map<unsigned, ElementCount> types;
    long long elements = 0;
    long long deleted = 0;
    bool endWord = false;
    bool cutShort = false;    // the last element runs past the end of the file
    bool endsAtEmpty = false; // an element with no words to follow ends the design
};

// Reads the file at a Linux path. False when it cannot be opened or read, or when Ctrl-C
// stops the walk.
bool SurveyDesign(const std::string& path, DesignSurvey* survey);

// "line", "shape", "cell header", ...; "other" for a type without a name here.
std::string ElementTypeName(unsigned type);

} // namespace dgnhost
