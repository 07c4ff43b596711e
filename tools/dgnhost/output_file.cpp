#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "interrupt.h"

namespace dgnhost {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    // A device or a pipe (-o /dev/null) is written in place: renaming a file over it would
    // replace it.
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        partial_ = path_;
        inPlace_ = true;
        return;
    }
    partial_ = path_ + "." + std::to_string(::getpid()) + ".part";
    SetPartialOutput(partial_.c_str());
}

OutputFile::~OutputFile() {
    if (inPlace_) return;
    SetPartialOutput(nullptr);
    if (!committed_) std::remove(partial_.c_str());
}

bool OutputFile::Commit() {
    if (inPlace_) return true;
    committed_ = std::rename(partial_.c_str(), path_.c_str()) == 0;
    if (committed_) SetPartialOutput(nullptr);
    return committed_;
}

} // namespace dgnhost
