/*
 * Turns the program's arguments into a CommandLine, or into the text to show instead of running.
 * One constant table holds the commands' names, usage lines and help, and the lookup, the usage
 * listing and the per-command help all draw on it. ParseCommandLine finds the command first,
 * because the command decides which options are accepted, then goes through the remaining
 * arguments, and counts the files last, so options and files may be mixed in any order. Its Parsed
 * result tells the caller whether to run, to show help or to report wrong use. UsageLine works
 * from the raw arguments alone and needs no parse before it.
 */
#include "command_line.h"

#include <cstdlib>
#include <cstring>

#include "svg_text.h"

namespace dgnhost {
namespace {

// One row of the command table. The strings are literals, so a pointer to a row or to its text
// stays good for the whole run.
struct CommandText {
    const char* name;
    CommandName command;
    const char* usage;
    // Printed as it stands after the usage line, so it carries its own line breaks, the last one
    // included.
    const char* help;
};

// The order here is the order in which the usage listing shows the commands. A new command also
// needs a case in the switch that counts files, and a place in LoadsDesigns if it takes the load
// options.
const CommandText kCommands[] = {
    {"info", CommandName::kInfo, "dgnhost info [options] FILE...",
     "Loads each design as a host does and prints one block per file: 2-D or 3-D, the\n"
     "working units and the global origin they count from, the view windows in use and the\n"
     "views the filter offers, the elements by type, the primitives the host received by\n"
     "kind, the levels used with their names, the drawing's extent in design and master\n"
     "units (or why nothing is drawn), and the reference files and fonts the load asked\n"
     "for.\n"},
    {"tree", CommandName::kTree, "dgnhost tree [options] [--primitives | --journal] FILE",
     "Loads the design and prints the host's document tree: nodes, placements with their\n"
     "transforms, attributes, layers, pens, block references, and each block's drawing\n"
     "calls counted by method.\n"
     "  --primitives  list every drawing call instead of the counts\n"
     "  --journal     print every call the module made on host objects instead of the tree\n"},
    {"svg", CommandName::kSvg, "dgnhost svg [options] [--width N] FILE -o OUT.svg|OUT.png|-",
     "Loads the design and draws the loaded view as SVG: white page, y up, fitted to the\n"
     "drawing with a margin; one group per run of a level, named after the level; weight 0\n"
     "one pixel wide and each step of weight one pixel more, at any width.\n"
     "  -o OUT.svg    the picture to write; OUT.png renders it as PNG; - writes the SVG\n"
     "                to standard output\n"
     "  --width N     its width in pixels (default 1600)\n"
     "  --codepage CP the double-byte code page of 16-bit texts drawn as text (BIG5, GBK,\n"
     "                SHIFT_JIS, EUC-KR, ...); default: the first of these that reads them\n"},
    {"convert", CommandName::kConvert, "dgnhost convert [options] IN.dgn OUT.dgn",
     "Loads IN in 2-D mode and saves the loaded view through the export filter as a 2-D\n"
     "design. OUT may not be IN.\n"},
    {"page", CommandName::kPage, "dgnhost page [--texts FILE] [--set NAME=VALUE]... [-o PAGE.svg]",
     "Shows the import filter's setup page as a host's property sheet does: the page the\n"
     "filter names, created by its class, given the filter and activated, laid out by the\n"
     "dialog model with the settings the filter holds. Without -o and --set it prints the\n"
     "page's controls, one a line: kind, id, place and size in pixels, state and text.\n"
     "  -o PAGE.svg       draw the page as a picture (group boxes, check boxes with their\n"
     "                    state, edits with their text, buttons and labels)\n"
     "  --texts FILE      the page with FILE as its translation file, which the module\n"
     "                    otherwise reads as VnFilter_DGN.txt beside itself\n"
     "  --set NAME=VALUE  change a setting through its control on the page (a check box 1\n"
     "                    or 0, an edit its text), then Apply; prints the settings the\n"
     "                    filter holds afterwards, NAME=VALUE a line\n"},
    {"register", CommandName::kRegister, "dgnhost register [--registry FILE] MODULE",
     "Registers MODULE as the platform's registration tool does (loads it, calls its\n"
     "DllRegisterServer, frees it) and prints the registry keys it wrote: each key's\n"
     "[ROOT\\path] line followed by the values written. With --registry FILE the registry\n"
     "saved in FILE (a new one when there is no such file) is updated and written back, for\n"
     "later runs to use; without it the registration lasts for this run only.\n"},
    {"unregister", CommandName::kUnregister, "dgnhost unregister [--registry FILE] MODULE",
     "Unregisters MODULE (calls its DllUnregisterServer) from the registry saved in FILE and\n"
     "writes it back; prints the keys removed, or that lost values, with those values.\n"},
};

const char* const kLoadHelp =
    "Options of info, tree, svg and convert:\n"
    "  --view NAME|INDEX  load that view (by name, or by its index in `info`) instead of\n"
    "                     the design's own\n"
    "  --3d               load a 3-D design in 3-D mode\n"
    "  --set NAME=VALUE   a filter setting: 2DDisplayList, AddExtension, LoadRaster,\n"
    "                     UseMicrostationFonts (1 or 0), FontFileName, ReferenceFolders\n"
    "  --ref-dir DIR      a folder where reference files are looked for (repeatable)\n"
    "  -q                 no progress bar\n";

// DGNHOST_MODULE_FILE is joined in as an adjacent string literal, so the build must define it with
// its quotes.
const char* const kCommonHelp =
    "Options of every command:\n"
    "  --registry FILE    the registry saved in FILE by `dgnhost register --registry FILE`\n"
    "  -h, --help         this text\n"
    "  --version          dgnhost's version\n"
    "The filter module: without --registry, dgnhost registers the module beside its own\n"
    "program (" DGNHOST_MODULE_FILE ") in a registry of the run's own, as the platform's\n"
    "registration tool does. It finds the filters for .dgn files in the host's filter list\n"
    "(HKEY_LOCAL_MACHINE\\Software\\Marvolt\\VnFilters) and creates them by ProgID, which\n"
    "loads the module the registry's InprocServer32 names.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 wrong use, 130 stopped\n"
    "by Ctrl-C.\n";

// Decides both which commands accept the load options and which show kLoadHelp in their help, so
// the two stay in step.
bool LoadsDesigns(CommandName c) {
    return c == CommandName::kInfo || c == CommandName::kTree || c == CommandName::kSvg ||
           c == CommandName::kConvert;
}

// Matches the whole name, case included: "svg" is found, "SVG" and "sv" give null. Callers test
// for null before they use the row.
const CommandText* Find(const char* name) {
    for (const CommandText& c : kCommands)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

std::string AllUsage() {
    std::string text = "usage:";
    for (const CommandText& c : kCommands)
        text += std::string("\n  ") + c.usage;
    return text + "\n";
}

// Writes *width only on success, so a refused text leaves the earlier width in place.
bool ParseWidth(const std::string& text, long* width) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The empty text needs its own test: strtol stops at once on its terminating zero, which would
    // pass for a full parse. In "800px" the end pointer rests on "p" and the text is refused,
    // though the 800 was read. Both limits are themselves accepted.
    if (text.empty() || *end != '\0' || v < kMinSvgWidth || v > kMaxSvgWidth) return false;
    *width = v;
    return true;
}

// Stores the message and gives the result in one expression, so that each failed check can be a
// single return.
Parsed Wrong(std::string* text, std::string problem) {
    *text = std::move(problem);
    return Parsed::kWrong;
}

} // namespace

// With a known command gives that command's line alone; with none, or an unknown one, the list of
// all commands. The argc test keeps a missing argument from reaching strcmp.
std::string UsageLine(int argc, char** argv) {
    const CommandText* c = argc > 1 ? Find(argv[1]) : nullptr;
    return c ? std::string("usage: ") + c->usage + "\n" : AllUsage();
}

// On kHelp *text is what to show, on kWrong it is the problem, and on kRun it is left untouched.
// *line is filled as the arguments are read, so after kHelp or kWrong it may be half filled and is
// not to be run.
Parsed ParseCommandLine(int argc, char** argv, CommandLine* line, std::string* text) {
    if (argc < 2) return Wrong(text, "no command given");
    const std::string first = argv[1];
    // Tested before the table lookup, which would otherwise report these words as unknown
    // commands.
    if (first == "-h" || first == "--help") {
        *text = AllUsage() + "\n" + kLoadHelp + kCommonHelp;
        return Parsed::kHelp;
    }
    if (first == "--version") {
        *text = "dgnhost " DGNHOST_VERSION "\n";
        return Parsed::kHelp;
    }
    const CommandText* command = Find(argv[1]);
    if (!command) return Wrong(text, "no command \"" + first + "\"");
    line->command = command->command;
    const bool loads = LoadsDesigns(line->command);
    const bool page = line->command == CommandName::kPage;

    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Only long options are split, and at the first "=": "--set=FontFileName=a=b" becomes the
        // option "--set" with the value "FontFileName=a=b". A short "-o=x" stays whole and is
        // refused further down as an unknown option.
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            inlineValue = true;
        }
        // Fetches the value of the current option, from the same argument or from the next one,
        // and in the latter case moves i on so that the loop doesn't read it again. On failure it
        // has already set *text, so callers return kWrong directly.
        auto needValue = [&](const char* what) {
            // An empty inline value, as in "--view=", counts as given here; options that can't
            // work with one test for it themselves.
            if (inlineValue) return true;
            if (i + 1 >= argc) {
                *text = arg + " needs " + what;
                return false;
            }
            // The next argument is taken whatever it looks like, which is what lets "-o -" name
            // the standard output.
            value = argv[++i];
            return true;
        };
        // Takes effect where it stands: a wrong option before it is reported first, and nothing
        // after it is looked at.
        if (arg == "-h" || arg == "--help") {
            *text = std::string("usage: ") + command->usage + "\n\n" + command->help + "\n" +
                    (loads ? kLoadHelp : "") + kCommonHelp;
            return Parsed::kHelp;
        } else if (arg == "--registry") {
            if (!needValue("a registry file")) return Parsed::kWrong;
            if (value.empty()) return Wrong(text, "--registry needs a registry file");
            line->registry = value;
        } else if (arg == "--view" && loads) {
            if (!needValue("a view's name or index")) return Parsed::kWrong;
            if (value.empty()) return Wrong(text, "--view needs a view's name or index");
            line->load.view = value;
        } else if (arg == "--3d" && loads) {
            line->load.load3D = true;
        } else if (arg == "--set" && (loads || page)) {
            if (!needValue("NAME=VALUE")) return Parsed::kWrong;
            const std::size_t eq = value.find('=');
            // Refuses "NAME" and "=1" but accepts "NAME=", which sets an empty text. The value
            // keeps any further "=" signs.
            if (eq == std::string::npos || eq == 0)
                return Wrong(text, "--set needs NAME=VALUE, not \"" + value + "\"");
            // Settings are appended, so a repeated name is kept twice, in the order given; a
            // repeated --view or --width replaces the earlier one.
            line->load.settings.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else if (arg == "--ref-dir" && loads) {
            if (!needValue("a folder")) return Parsed::kWrong;
            line->load.referenceFolders.push_back(value);
        } else if (arg == "-q" && loads) {
            line->load.progress = false;
        } else if (arg == "-o" && (line->command == CommandName::kSvg || page)) {
            if (!needValue("a file name")) return Parsed::kWrong;
            line->output = value;
        } else if (arg == "--texts" && page) {
            if (!needValue("a translation file")) return Parsed::kWrong;
            if (value.empty()) return Wrong(text, "--texts needs a translation file");
            line->texts = value;
        } else if (arg == "--width" && line->command == CommandName::kSvg) {
            if (!needValue("a number of pixels")) return Parsed::kWrong;
            if (!ParseWidth(value, &line->svg.width))
                return Wrong(text, "--width takes " + std::to_string(kMinSvgWidth) + " to " +
                                       std::to_string(kMaxSvgWidth) + " pixels, not \"" + value +
                                       "\"");
        } else if (arg == "--codepage" && line->command == CommandName::kSvg) {
            if (!needValue("a code page")) return Parsed::kWrong;
            if (!KnownCodePage(value)) return Wrong(text, "--codepage: no code page \"" + value + "\"");
            line->svg.codePage = value;
        } else if ((arg == "--primitives" || arg == "--journal") &&
                   line->command == CommandName::kTree) {
            (arg == "--primitives" ? line->primitives : line->journal) = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Options of another command end here too, since each branch above also tests the
            // command: "info --width 800" is refused. A lone "-" is too short for this branch and
            // counts as a file.
            return Wrong(text, "no option " + arg + " for " + command->name);
        } else {
            line->files.push_back(arg);
        }
    }

    const std::size_t files = line->files.size();
    switch (line->command) {
    case CommandName::kInfo:
        if (files == 0) return Wrong(text, "no file given");
        break;
    case CommandName::kTree:
        if (files != 1) return Wrong(text, "tree takes one file");
        // Checked after the loop because the two may come in either order.
        if (line->primitives && line->journal)
            return Wrong(text, "--primitives and --journal exclude each other");
        break;
    case CommandName::kSvg:
        if (files != 1) return Wrong(text, "svg takes one file");
        // Catches both a missing -o and an empty name given to it.
        if (line->output.empty()) return Wrong(text, "svg needs -o OUT.svg");
        break;
    case CommandName::kConvert:
        if (files != 2) return Wrong(text, "convert takes IN.dgn and OUT.dgn");
        // The loop accepts --3d here because convert takes the load options, so it is refused at
        // this point, before force2D is set.
        if (line->load.load3D) return Wrong(text, "convert loads in 2-D mode; --3d does not apply");
        line->load.force2D = true;
        break;
    case CommandName::kPage:
        if (files != 0) return Wrong(text, "page takes no file");
        break;
    case CommandName::kRegister:
    case CommandName::kUnregister:
        // The two commands share this case, so the message takes its name from the table row.
        if (files != 1) return Wrong(text, std::string(command->name) + " takes one MODULE");
        break;
    }
    return Parsed::kRun;
}

} // namespace dgnhost
