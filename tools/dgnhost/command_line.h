// dgnhost's command line: a command, its files (designs, or the module to register) and
// options.
#pragma once

#include <string>
#include <vector>

#include "load.h"
#include "svg_writer.h"

namespace dgnhost {

enum class CommandName { kInfo, kTree, kSvg, kConvert, kPage, kRegister, kUnregister };

struct CommandLine {
    CommandName command = CommandName::kInfo;
    std::vector<std::string> files;
    LoadOptions load;
    SvgOptions svg;
    std::string registry;    // --registry FILE; empty: the module beside dgnhost, registered
    std::string output;      // svg -o, page -o
    std::string texts;       // page --texts
    bool primitives = false; // tree --primitives
    bool journal = false;    // tree --journal
};

enum class Parsed { kRun, kHelp, kWrong };

// kHelp with the help text in *text; kWrong with the problem in *text.
Parsed ParseCommandLine(int argc, char** argv, CommandLine* line, std::string* text);

// The usage line of the command named first on the command line, or of all commands.
std::string UsageLine(int argc, char** argv);

} // namespace dgnhost
