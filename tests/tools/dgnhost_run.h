// dgnhost run as a process through the kit's process runner, and the file and text helpers
// its tests share.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_process.h"
#include "temp_dir.h"

namespace dgnhosttest {

using Ran = dgntest::ProcessResult;

// dgnhost with the given arguments (and NAME=VALUE each added to its environment); a run
// that has not ended by the hang limit is killed.
inline Ran RunDgnhost(std::vector<std::string> args,
                      dgntest::ProcessLimits limits = dgntest::kEndsOrHangs,
                      const std::vector<std::string>& environment = {}) {
    args.insert(args.begin(), DGNHOST_PROGRAM);
    return dgntest::RunProcess(args, limits, environment);
}

// A folder of this test's own, emptied at the end.
class Scratch {
public:
    explicit Scratch(const std::string& name) : dir_(dgntest::ProcessTempDir() + name + "/") {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return dir_ + name; }
    // Names in the folder other than the given ones.
    std::vector<std::string> Others(const std::vector<std::string>& known) const {
        std::vector<std::string> others;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
        }
        return others;
    }

private:
    std::string dir_;
};

inline bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Whether a line of the text is exactly `line`.
inline bool HasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : Lines(text))
        if (l == line) return true;
    return false;
}

} // namespace dgnhosttest
