// What a design file says about itself, read by the host without the filter: its kind
// (from its first bytes), the working units, global origin and view windows of its design
// header, its elements counted by type from their headers, and its shared cells. Element
// bodies are not decoded, but for the length word of a shared-cell definition, which says
// where its components end.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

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
    // Shared-cell definitions and instances not deleted; instances among the components
    // of a definition are drawn only where that definition is placed.
    long long cellDefinitions = 0;
    long long cellInstances = 0;
    long long cellInstancesInDefinitions = 0;
    bool endWord = false;
    bool cutShort = false;    // the last element runs past the end of the file
    bool endsAtEmpty = false; // an element with no words to follow ends the design
};

// Reads the file at a Linux path. False when it cannot be opened or read, or when Ctrl-C
// stops the walk.
bool SurveyDesign(const std::string& path, DesignSurvey* survey);

// The survey of a file made on a thread of its own while the caller loads the same file, so
// that its read of the file does not add to the load's. The thread takes none of the caught
// signals; Ctrl-C is left to the caller, and the walk stops early only when the survey is
// given up (Finish not called, or the object going first).
class SurveyAlongside {
public:
    explicit SurveyAlongside(std::string path);
    ~SurveyAlongside();
    SurveyAlongside(const SurveyAlongside&) = delete;
    SurveyAlongside& operator=(const SurveyAlongside&) = delete;

    // Waits for the survey; false when the file could not be opened or read.
    bool Finish(DesignSurvey* survey);

private:
    std::string path_;
    DesignSurvey survey_;
    bool read_ = false;
    std::atomic<bool> givenUp_{false};
    std::thread thread_;
};

// "line", "shape", "cell header", ...; "other" for a type without a name here.
std::string ElementTypeName(unsigned type);

} // namespace dgnhost
