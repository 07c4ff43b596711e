// dgnhost and the filter module as a person meets them: register and unregister print what
// they wrote and removed, a registry file serves later runs, and each way the module or the
// registry can fail gives one line and exit status 1.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "dgnhost_run.h"

namespace {

namespace fs = std::filesystem;
using namespace dgnhosttest;

// When the path cannot be resolved it is returned unchanged, so a missing module shows up later in
// a test's own message and not here. The buffer has PATH_MAX bytes because realpath writes into it
// without being told its size.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Resolved once, before the tests run, because this text is compared with paths in dgnhost's
// output and in the registry; a link or ".." in the build's path would make equal files look
// different.
const std::string kModule = RealPath(VN_FILTER_MODULE_PATH);

// The lines after the key's "[...]" line up to the next key, or none when the key is absent.
std::vector<std::string> KeyValues(const std::string& text, const std::string& key) {
    // For the text "[A]", "x", "[A\B]", "y", asking for A gives only "x". A line in the section
    // that does not start with a bracket is kept as it stands, even a blank one.
    std::vector<std::string> values;
    bool in = false;
    for (const std::string& line : Lines(text)) {
        if (!line.empty() && line[0] == '[') {
            // The next key ends the section, so nested keys add nothing. The name is then compared
            // whole with its brackets, which keeps the filter list apart from the entries whose
            // paths begin with it.
            if (in) break;
            in = line == "[" + key + "]";
        } else if (in) {
            values.push_back(line);
        }
    }
    return values;
}

// The two entries below lie under this key. Unregistering must remove the entries and leave this
// one, as other filters share it.
const char* const kFilterList = "HKEY_LOCAL_MACHINE\\Software\\Marvolt\\VnFilters";
const char* const kImportEntry = "HKEY_LOCAL_MACHINE\\Software\\Marvolt\\VnFilters\\VnFilterDGN";
const char* const kExportEntry =
    "HKEY_LOCAL_MACHINE\\Software\\Marvolt\\VnFilters\\VnFilterSaveDGN";
// This is the key of the ProgID that the import entry names in its "ProgID" value.
const char* const kImportClass = "HKEY_CLASSES_ROOT\\VnFilter_DGN.VnFilterDGN";

// The steps build on one another through a single registry file: register, register again, load
// through it, unregister, and load once more. The order cannot be changed, and the first step is
// asserted because the rest mean nothing without it.
TEST(DgnhostModule, RegisterPrintsTheKeysWrittenAndARegistryFileServesLaterRuns) {
    Scratch s("register");
    const std::string registry = s.Path("host.reg");
    const Ran first = RunDgnhost({"register", "--registry", registry, kModule});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_TRUE(FileExists(registry));
    // The filter list's entries, the ProgIDs, and the module's path as InprocServer32.
    EXPECT_EQ(KeyValues(first.out, kFilterList),
              std::vector<std::string>{"@=s:\"Marvolt COM Filters\""});
    // Values are searched one by one, so the entry may hold others and in any order. The filter
    // list's key above is compared whole and must hold its default value alone.
    const std::vector<std::string> importEntry = KeyValues(first.out, kImportEntry);
    for (const char* value :
         {"\"Extension\"=s:\"*.DGN\"", "\"ProgID\"=s:\"VnFilter_DGN.VnFilterDGN\"", "\"Setup\"=d:1",
          "\"Version\"=s:\"2.1.0.7\""})
        EXPECT_NE(std::find(importEntry.begin(), importEntry.end(), value), importEntry.end())
            << value << "\n"
            << first.out;
    const std::vector<std::string> exportEntry = KeyValues(first.out, kExportEntry);
    EXPECT_NE(std::find(exportEntry.begin(), exportEntry.end(), "\"SaveExtension\"=s:\"DGN\""),
              exportEntry.end());
    EXPECT_EQ(KeyValues(first.out, kImportClass),
              std::vector<std::string>{"@=s:\"VnFilterDGN Class\""});
    std::size_t servers = 0;
    // The suffix with its backslash and closing bracket is 16 characters long. The size test comes
    // first because size() - 16 on a shorter line would wrap round to a huge position and make
    // compare throw.
    for (const std::string& line : Lines(first.out))
        if (line.size() > 16 && line.compare(line.size() - 16, 16, "\\InprocServer32]") == 0)
            ++servers;
    EXPECT_EQ(servers, 3u); // the two filters and the page
    EXPECT_TRUE(HasLine(first.out, "@=s:\"" + kModule + "\""));
    EXPECT_FALSE(HasLine(first.out, "[HKEY_CLASSES_ROOT]")); // the roots are nobody's keys

    // Registering again writes the same keys: the registry does not change.
    const Ran again = RunDgnhost({"register", "--registry", registry, kModule});
    // A repeat counts as success. The output lists only what changed, so it is empty, and the
    // remark goes to the error stream.
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, "dgnhost: " + kModule + ": registered already; nothing changed\n");

    // Later runs load the module through the saved registry, as they do through their own.
    Scratch out("register-out");
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"info", "-q", DGN_SHOWCASE},
          std::vector<std::string>{"convert", "-q", DGN_SHOWCASE, out.Path("copy.dgn")}}) {
        // The command is copied because the plain form is run as well. The option and its value go
        // in after the command word, as in info, --registry, FILE, -q, and the two runs must then
        // print the same.
        std::vector<std::string> withFile = command;
        withFile.insert(withFile.begin() + 1, {"--registry", registry});
        const Ran own = RunDgnhost(command);
        const Ran saved = RunDgnhost(withFile);
        EXPECT_EQ(saved.exitCode, 0) << command[0] << ": " << saved.err;
        EXPECT_EQ(saved.out, own.out) << command[0];
    }
    EXPECT_TRUE(FileExists(out.Path("copy.dgn")));

    // Unregistering removes the module's keys but not those other filters live under.
    const Ran removed = RunDgnhost({"unregister", "--registry", registry, kModule});
    // The output of unregister lists the keys it removed, so the module's own keys must be in it
    // and the shared parents must not. The file is read afterwards to show that the removal was
    // also saved.
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    for (const char* key : {kImportEntry, kExportEntry, kImportClass})
        EXPECT_TRUE(HasLine(removed.out, std::string("[") + key + "]")) << key;
    for (const char* key :
         {kFilterList, "HKEY_LOCAL_MACHINE\\Software", "HKEY_CLASSES_ROOT\\CLSID"})
        EXPECT_FALSE(HasLine(removed.out, std::string("[") + key + "]")) << key;
    const std::string left = ReadFile(registry);
    EXPECT_TRUE(HasLine(left, std::string("[") + kFilterList + "]")) << left;
    EXPECT_FALSE(HasLine(left, std::string("[") + kImportEntry + "]")) << left;

    // The registry file is still valid and still has the filter list, but no filter is left in it.
    // That has to give its own message, and not the one for a file that is no registry.
    const Ran none = RunDgnhost({"info", "--registry", registry, DGN_SHOWCASE});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "dgnhost: " + registry + ": no filter registered for .dgn\n");
    EXPECT_EQ(none.out, "");
}

// The two runs are separate processes, so the second can only know of the first through a file,
// and none is named. Both end with status 0: a registration that is not kept, and a removal that
// finds nothing, are remarks and not failures.
TEST(DgnhostModule, ARegistrationWithoutARegistryFileLastsForTheRunOnly) {
    const Ran r = RunDgnhost({"register", kModule});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(HasLine(r.out, std::string("[") + kImportEntry + "]"));
    EXPECT_EQ(r.err, "dgnhost: registered for this run only; --registry FILE keeps the "
                     "registration\n");
    const Ran u = RunDgnhost({"unregister", kModule});
    EXPECT_EQ(u.exitCode, 0);
    EXPECT_EQ(u.out, "");
    EXPECT_EQ(u.err, "dgnhost: " + kModule + ": nothing of it was registered; nothing removed\n");
}

// The setup makes one file or folder for each way to fail, then a table pairs a command with the
// one message it must give. No case may print to standard output or leave a new file behind.
TEST(DgnhostModule, EachFailureOfTheModuleOrTheRegistryIsOneLine) {
    Scratch s("failures");
    const std::string notes = s.Path("notes.so");
    // The stream is a temporary, so the file is written and closed by the end of the statement and
    // complete before any process reads it.
    std::ofstream(notes) << "These are notes, not a module.\n";
    fs::create_directory(s.Path("folder.so"));
    std::ofstream(s.Path("garbage.reg")) << "This is no registry.\n";
    // Opening the stream is enough to create the file, which stays at zero bytes. An empty
    // registry is accepted as one without filters, unlike the garbage file, which is refused.
    std::ofstream(s.Path("empty.reg")).flush();
    fs::create_directory(s.Path("folder.reg"));
    // A module that registers a class but no filter.
    ASSERT_EQ(
        RunDgnhost({"register", "--registry", s.Path("other.reg"), TEST_MODULE_PATH}).exitCode, 0);
    // A registry naming a module that has gone since.
    fs::create_directory(s.Path("gone"));
    // The copy keeps the module's file name in a folder of its own. It has to exist while it is
    // registered and is deleted only afterwards, so that stale.reg holds a path that was right
    // when it was written.
    const std::string gone = s.Path("gone/" + fs::path(kModule).filename().string());
    fs::copy_file(kModule, gone);
    ASSERT_EQ(RunDgnhost({"register", "--registry", s.Path("stale.reg"), gone}).exitCode, 0);
    fs::remove(gone);
    const std::string garbageBefore = ReadFile(s.Path("garbage.reg"));

    const std::string showcase = DGN_SHOWCASE;
    struct Case {
        std::vector<std::string> args;
        // The message without the "dgnhost: " prefix and the final newline, which the loop adds.
        std::string says;
    } const cases[] = {
        {{"register", s.Path("missing.so")}, s.Path("missing.so") + ": no such file"},
        {{"register", s.Path("folder.so")}, s.Path("folder.so") + ": is a folder, not a module"},
        {{"register", notes}, notes + ": not a module that can be loaded (0x8007007E)"},
        {{"register", NOT_A_SERVER_PATH},
         std::string(NOT_A_SERVER_PATH) +
             ": not an in-process server: it exports no DllRegisterServer (0x8007007F)"},
        {{"register", REFUSING_SERVER_PATH},
         std::string(REFUSING_SERVER_PATH) +
             ": its DllRegisterServer failed (E_ACCESSDENIED 0x80070005)"},
        {{"unregister", "--registry", s.Path("other.reg"), REFUSING_SERVER_PATH},
         std::string(REFUSING_SERVER_PATH) +
             ": its DllUnregisterServer failed (E_ACCESSDENIED 0x80070005)"},
        {{"register", "--registry", s.Path("garbage.reg"), kModule},
         s.Path("garbage.reg") + ": not a registry file"},
        {{"register", "--registry", s.Path("no-folder/host.reg"), kModule},
         s.Path("no-folder/host.reg") + ": cannot be written: No such file or directory"},
        {{"unregister", "--registry", s.Path("missing.reg"), kModule},
         s.Path("missing.reg") + ": no such file"},
        {{"info", "--registry", s.Path("missing.reg"), showcase},
         s.Path("missing.reg") + ": no such file"},
        {{"info", "--registry", s.Path("folder.reg"), showcase},
         s.Path("folder.reg") + ": is a folder, not a registry file"},
        {{"svg", "--registry", s.Path("garbage.reg"), showcase, "-o", s.Path("out.svg")},
         s.Path("garbage.reg") + ": not a registry file"},
        {{"page", "--registry", s.Path("empty.reg")},
         s.Path("empty.reg") + ": no filter registered for .dgn"},
        {{"convert", "--registry", s.Path("other.reg"), showcase, s.Path("out.dgn")},
         s.Path("other.reg") + ": no filter registered for .dgn"},
        {{"info", "--registry", s.Path("stale.reg"), showcase},
         s.Path("stale.reg") +
             ": the import filter VnFilter_DGN.VnFilterDGN cannot be created from its module " +
             gone + " (CO_E_DLLNOTFOUND 0x800401F8)"},
    };
    for (const Case& c : cases) {
        const Ran r = RunDgnhost(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.says;
        // Comparing the whole error stream, prefix and newline included, is what proves that the
        // failure takes exactly one line.
        EXPECT_EQ(r.err, "dgnhost: " + c.says + "\n");
        EXPECT_EQ(r.out, "") << c.says;
    }
    EXPECT_EQ(ReadFile(s.Path("garbage.reg")), garbageBefore); // nothing read is overwritten
    // The names listed are those the setup made. Anything else, such as out.svg, out.dgn,
    // missing.reg or no-folder, would mean that a failed command had still created its output.
    EXPECT_EQ(s.Others({"notes.so", "folder.so", "garbage.reg", "empty.reg", "folder.reg",
                        "other.reg", "gone", "stale.reg"}),
              std::vector<std::string>());
}

// The program is copied so that the folder it looks in for its module is one the test controls.
// First the lookup must fail with a hint at --registry, then the same copy must work through a
// registry file.
TEST(DgnhostModule, WithoutARegistryFileTheModuleBesideTheProgramIsRegistered) {
    // dgnhost copied into a folder of its own, with no module beside it.
    Scratch s("alone");
    const std::string program = s.Path("dgnhost");
    fs::copy_file(DGNHOST_PROGRAM, program);
    // The copy's own path is the first argument, so this process is the program in the scratch
    // folder and not the built one beside its module.
    const Ran r = dgntest::RunProcess({program, "info", DGN_SHOWCASE});
    EXPECT_EQ(r.exitCode, 1);
    // The path in the message joins the scratch folder with the module's usual file name, which
    // shows where the program looked.
    EXPECT_EQ(r.err, "dgnhost: " + s.Path(fs::path(kModule).filename().string()) +
                         ": no such file (dgnhost registers the module beside it unless "
                         "--registry names a registry file)\n");
    // With a registry file it needs nothing beside it.
    const Ran registered =
        dgntest::RunProcess({program, "register", "--registry", s.Path("host.reg"), kModule});
    // The module is named by its full path and stays where it was built, so the registry file is
    // the only link between it and the copied program.
    ASSERT_EQ(registered.exitCode, 0) << registered.err;
    const Ran loaded = dgntest::RunProcess(
        {program, "info", "-q", "--registry", s.Path("host.reg"), DGN_SHOWCASE});
    EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
    // The design line shows that the file was really loaded through that registry. The newline in
    // front keeps the match at the start of a line.
    EXPECT_NE(loaded.out.find("\ndesign: 2-D"), std::string::npos) << loaded.out;

    const Ran help = RunDgnhost({"--help"});
    EXPECT_NE(help.out.find("registers the module beside its own"), std::string::npos) << help.out;
}

} // namespace
