/*
 * Announces the partial file's name to the interrupt code for as long as that file may need
 * removing.
 */
#include "output_file.h"

#include <unistd.h>

#include <cstdio>

#include "interrupt.h"

namespace dgnhost {

// The partial name is built from path_, because `path` has already been moved from.
OutputFile::OutputFile(std::string path)
    : path_(std::move(path)), partial_(path_ + "." + std::to_string(::getpid()) + ".part") {
    SetPartialOutput(partial_.c_str());
}

OutputFile::~OutputFile() {
    SetPartialOutput(nullptr);
    if (!committed_) std::remove(partial_.c_str());
}

bool OutputFile::Commit() {
    committed_ = std::rename(partial_.c_str(), path_.c_str()) == 0;
    if (committed_) SetPartialOutput(nullptr);
    return committed_;
}

} // namespace dgnhost
