#include "output_file.h"

#include <unistd.h>

#include <cstdio>

namespace dgnhost {

OutputFile::OutputFile(std::string path)
    : path_(std::move(path)), partial_(path_ + "." + std::to_string(::getpid()) + ".part") {}

OutputFile::~OutputFile() {
    if (!committed_) std::remove(partial_.c_str());
}

bool OutputFile::Commit() {
    committed_ = std::rename(partial_.c_str(), path_.c_str()) == 0;
    return committed_;
}

} // namespace dgnhost
