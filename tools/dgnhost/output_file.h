// An output file written beside its final name and renamed into place once complete, so
// that a failed or stopped command leaves no partial file behind. A device or pipe already at
// the path is written in place.
#pragma once

#include <string>

namespace dgnhost {

class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile(); // removes the partial file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& Path() const { return path_; }
    // Where to write until Commit.
    const std::string& PartialPath() const { return partial_; }
    // Renames the partial file to the final name; false when that fails.
    bool Commit();

private:
    std::string path_;
    std::string partial_;
    bool committed_ = false;
    bool inPlace_ = false;
};

} // namespace dgnhost
