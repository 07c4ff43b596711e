// Runs a program of the project as a process, as a person would from a shell, and keeps
// its exit status and what it printed on its standard and error outputs.
#pragma once

#include <string>
#include <vector>

namespace dgntest {

struct ProgramRun {
    int status = -1; // the exit status; -1 when the program could not be run or was killed
    std::string out;
    std::string err;
};

// Runs `program` with `args` (no shell: arguments reach it as they are).
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args);

} // namespace dgntest
