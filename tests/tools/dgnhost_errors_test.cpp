// dgnhost's failures as a person meets them: bad inputs, wrong use, output it must not
// overwrite, Ctrl-C and the signals that end it. Each gives one line naming the file and the
// reason and its exit status (a signal that ends it, its own), and leaves no output file
// behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "dgn_builder.h"
#include "dgnhost_run.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using dgnhosttest::FileExists;
using dgnhosttest::Ran;
using dgnhosttest::RunDgnhost;
using dgnhosttest::Scratch;

// The characters alone, without a terminating zero, so a fixture file holds just the text given.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(DgnhostErrors, BadInputsGiveOneLineAnExitStatusAndNoOutput) {
    Scratch s("bad-inputs");
    dgnhosttest::WriteFile(s.Path("empty.dgn"), {});
    dgnhosttest::WriteFile(s.Path("notes.dgn"), Bytes("These are notes, not a design.\n"));
    // A PNG's signature: four printable bytes first, then line ends and a control byte.
    std::vector<std::uint8_t> picture = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Padded with zeros to 600 bytes, the file is neither empty nor text, so the line expected for
    // it is the plain "not a design file".
    picture.resize(600, 0);
    dgnhosttest::WriteFile(s.Path("picture.dgn"), picture);
    // Eight leading bytes and zeros up to 1536 are all this file holds. The line expected names
    // the later format, so these bytes must be told apart from those of picture.dgn, which also
    // starts with a signature and goes on in zeros.
    std::vector<std::uint8_t> later = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    later.resize(1536, 0);
    dgnhosttest::WriteFile(s.Path("later-format.dgn"), later);
    // A folder and a pipe carry the .dgn ending like the real files, so what refuses them has to
    // be the kind of file, not its name. Nothing ever writes to the pipe: a run that opened it for
    // plain reading would wait instead of ending with a message.
    fs::create_directory(s.Path("folder.dgn"));
    ::mkfifo(s.Path("pipe.dgn").c_str(), 0600);
    // The content is a design header from the builder, which leaves the file mode, set to 0 below,
    // as the reason for the line expected.
    dgntest::Design locked;
    locked.Add(dgntest::DesignHeader());
    dgnhosttest::WriteFile(s.Path("locked.dgn"), locked.ToBytes());
    ::chmod(s.Path("locked.dgn").c_str(), 0);
    // Root passes the read check whatever the mode says, so access() returns 0 there, canLock is
    // false and the loop skips the locked.dgn case.
    const bool canLock = ::access(s.Path("locked.dgn").c_str(), R_OK) != 0; // not as root

    // `file` is a name in the scratch folder or an absolute path, `options` go to the end of each
    // command, and `says` is what follows the file's name on the error line.
    struct Case {
        const char* file;
        std::vector<std::string> options;
        const char* says;
    } const cases[] = {
        {"missing.dgn", {}, "no such file (STG_E_FILENOTFOUND 0x80030002)"},
        {"folder.dgn", {}, "is a folder, not a design file (STG_E_ACCESSDENIED 0x80030005)"},
        {"pipe.dgn", {}, "not a regular file"},
        {"locked.dgn", {}, "cannot be read: permission denied (STG_E_ACCESSDENIED 0x80030005)"},
        {"empty.dgn", {}, "empty file, not a design file (E_FAIL 0x80004005)"},
        {"notes.dgn", {}, "a text file, not a design file (E_FAIL 0x80004005)"},
        {"picture.dgn", {}, "not a design file (E_FAIL 0x80004005)"},
        {"later-format.dgn",
         {},
         "a design in the later (V8) format; only V7 designs are read (E_FAIL 0x80004005)"},
        {DGN_SHOWCASE, {"--view", "NOSUCH"}, "no view \"NOSUCH\" (E_FAIL 0x80004005)"},
        // A view index the design lacks is the same kind of problem as a name.
        {DGN_SHOWCASE, {"--view", "7"}, "no view 7; views: 0 Default, 1 ROTATED"},
    };
    for (const Case& c : cases) {
        if (std::string(c.file) == "locked.dgn" && !canLock) continue; // root reads anything
        // A leading slash marks a path to use as it is, which is how the showcase cases get past
        // the scratch folder. A relative DGN_SHOWCASE would be looked up in the scratch folder and
        // not be found.
        const std::string file = c.file[0] == '/' ? c.file : s.Path(c.file);
        const std::string line = "dgnhost: " + file + ": " + c.says + "\n";
        // The same case goes through three commands and must give the same line in each, since the
        // problem lies with the input and not with what is made of it. Both outputs are aimed at
        // the scratch folder, where the check after the loop looks for leftovers.
        std::vector<std::vector<std::string>> commands = {{"info", file},
                                                          {"svg", file, "-o", s.Path("out.svg")},
                                                          {"convert", file, s.Path("out.dgn")}};
        for (auto& command : commands) {
            command.insert(command.end(), c.options.begin(), c.options.end());
            const Ran r = RunDgnhost(command);
            EXPECT_EQ(r.exitCode, 1) << command[0] << " " << c.file;
            EXPECT_EQ(r.err, line) << command[0] << " " << c.file;
            EXPECT_EQ(r.out, "") << command[0] << " " << c.file;
        }
        // The list holds the inputs made above, so an out.svg or out.dgn left by one of the
        // commands would show up here. A new fixture in this folder has to be added to the list.
        // missing.dgn is not on it, because no run may create that file.
        EXPECT_EQ(s.Others({"empty.dgn", "notes.dgn", "picture.dgn", "later-format.dgn",
                            "folder.dgn", "pipe.dgn", "locked.dgn"}),
                  std::vector<std::string>())
            << c.file;
    }
}

TEST(DgnhostErrors, WrongUseGivesTheUsageAndStatusTwo) {
    Scratch s("wrong-use");
    const std::string out = s.Path("out.svg");
    struct Case {
        // `says` is only the start of what stderr must hold, because usage text may follow it.
        std::vector<std::string> args;
        const char* says;
    } const cases[] = {
        {{}, "dgnhost: no command given\n"},
        {{"draw", DGN_SHOWCASE}, "dgnhost: no command \"draw\"\n"},
        {{"info"}, "dgnhost: no file given\n"},
        {{"info", "--colour", DGN_SHOWCASE}, "dgnhost: no option --colour for info\n"},
        {{"info", DGN_SHOWCASE, "--view"}, "dgnhost: --view needs a view's name or index\n"},
        {{"svg", DGN_SHOWCASE}, "dgnhost: svg needs -o OUT.svg\n"},
        {{"svg", DGN_SHOWCASE, "-o", out, "--width", "5"},
         "dgnhost: --width takes 16 to 20000 pixels, not \"5\"\n"},
        {{"tree", DGN_SHOWCASE, DGN_SHOWCASE}, "dgnhost: tree takes one file\n"},
        {{"convert", DGN_SHOWCASE}, "dgnhost: convert takes IN.dgn and OUT.dgn\n"},
        {{"convert", "--3d", DGN_SHOWCASE, s.Path("out.dgn")},
         "dgnhost: convert loads in 2-D mode; --3d does not apply\n"},
        {{"info", "--set", "LoadRaster", DGN_SHOWCASE},
         "dgnhost: --set needs NAME=VALUE, not \"LoadRaster\"\n"},
        {{"svg", "--set", "NoSuchSetting=1", DGN_SHOWCASE, "-o", out},
         "dgnhost: " DGN_SHOWCASE ": no setting \"NoSuchSetting\"; settings: 2DDisplayList, "
         "AddExtension, FontFileName, LoadRaster, ReferenceFolders, UseMicrostationFonts\n"},
        {{"svg", "--set", "LoadRaster=maybe", DGN_SHOWCASE, "-o", out},
         "dgnhost: " DGN_SHOWCASE ": setting \"LoadRaster\" takes 1 or 0, not \"maybe\"\n"},
    };
    for (const Case& c : cases) {
        const Ran r = RunDgnhost(c.args);
        // The first case has no arguments, so args[0] may not be read for its label.
        const std::string joined = c.args.empty() ? "(nothing)" : c.args[0];
        EXPECT_EQ(r.exitCode, 2) << joined;
        // rfind with position 0 can match only at the very start, so 0 means that stderr begins
        // with the text and npos that it does not.
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << joined << "\n" << r.err;
        EXPECT_EQ(r.out, "") << joined;
        EXPECT_FALSE(FileExists(out)) << joined;
    }
    // The usage line of the command follows a wrong command line.
    EXPECT_NE(RunDgnhost({"svg", DGN_SHOWCASE}).err.find("usage: dgnhost svg"), std::string::npos);
    // Help that was asked for is a success: the usage goes to stdout with status 0, where a wrong
    // command line puts it on stderr with status 2.
    const Ran help = RunDgnhost({"convert", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: dgnhost convert", 0), 0u) << help.out;
}

TEST(DgnhostErrors, TheInputIsNeverOverwrittenAndAnUncreatableOutputIsReported) {
    Scratch s("overwrite");
    const std::string design = s.Path("plan.dgn");
    // The runs below try to write over their input, so they get a copy and the showcase that other
    // tests read stays out of reach.
    fs::copy_file(DGN_SHOWCASE, design);
    const std::string before = dgnhosttest::ReadFile(design);
    // The second command names the same file with an extra "./", so comparing the two paths as
    // strings would not be enough to notice it. In all three the output is the last argument, and
    // the message must repeat it as it was typed, which is why args.back() serves for each.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"convert", design, design},
          std::vector<std::string>{"convert", design, s.Path("./plan.dgn")},
          std::vector<std::string>{"svg", design, "-o", design}}) {
        const Ran r = RunDgnhost(args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_EQ(r.err,
                  "dgnhost: " + args.back() + ": is the design being read; not overwritten\n");
    }
    // Compared byte for byte after all three runs, since a refusal that came after the file had
    // been opened for writing would already have emptied it.
    EXPECT_EQ(dgnhosttest::ReadFile(design), before);
    // The parent folder does not exist, so creating the file fails with the system's own reason,
    // and the last check shows that no folder was made to help it along.
    const std::string nowhere = s.Path("no-folder/out.svg");
    const Ran r = RunDgnhost({"svg", design, "-o", nowhere});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "dgnhost: " + nowhere + ": cannot be created: No such file or directory\n");
    EXPECT_EQ(s.Others({"plan.dgn"}), std::vector<std::string>());
}

// A design whose load reports its progress many times and whose one block holds many
// more drawing calls than dgnhost draws or saves between two checks for a stop.
std::string LargeDesign(const Scratch& s) {
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    // Upright lines side by side, spread over levels 1 to 3 and symbology values 0 to 6: i = 8
    // gives a line at x = 8 on level 1 + 2 = 3 with symbology 1.
    for (int i = 0; i < 50000; ++i)
        d.Add(dgntest::Line2D({i, 0}, {i, 1000}).Level(1 + i % 3).Symbology(i % 7));
    const std::string design = s.Path("large.dgn");
    dgnhosttest::WriteFile(design, d.ToBytes());
    return design;
}

// DGNHOST_RAISE makes dgnhost raise the signal itself at a known point of the run: at a
// percentage of the load, or once the output file is being written.
Ran RunRaising(const std::vector<std::string>& command, const std::string& raise) {
    // An empty `raise` still sets the variable, with an empty value, which is a case of its own in
    // the last test.
    return RunDgnhost(command, dgntest::kEndsOrHangs, {"DGNHOST_RAISE=" + raise});
}

TEST(DgnhostErrors, CtrlCStopsTheLoadWithStatus130AndNoOutput) {
    Scratch s("interrupt");
    const std::string design = LargeDesign(s);
    // Half-way through the load, and while the picture or the design is being written.
    for (const char* when : {"INT@50", "INT@output"}) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"svg", design, "-o", s.Path("out.svg")},
              std::vector<std::string>{"convert", design, s.Path("out.dgn")}}) {
            const Ran r = RunRaising(command, when);
            // Signal 0 with status 130 means that dgnhost caught the interrupt and exited by
            // itself. The number follows the shell's custom of 128 plus the signal, and SIGINT is
            // 2.
            EXPECT_EQ(r.signal, 0) << command[0] << " " << when;
            EXPECT_EQ(r.exitCode, 130) << command[0] << " " << when << "\n" << r.err;
            EXPECT_EQ(r.err, "dgnhost: " + design + ": stopped\n") << command[0] << " " << when;
            EXPECT_EQ(s.Others({"large.dgn"}), std::vector<std::string>())
                << command[0] << " " << when;
        }
    }
}

TEST(DgnhostErrors, TermAndHangUpEndTheRunAndLeaveNoPartialOutput) {
    Scratch s("terminate");
    const std::string design = LargeDesign(s);
    struct Case {
        const char* raise;
        int signal;
    } const cases[] = {
        {"TERM@output", SIGTERM},
        {"HUP@output", SIGHUP},
        {"TERM@50", SIGTERM}, // during the load, before any output
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"svg", design, "-o", s.Path("out.svg")},
              std::vector<std::string>{"convert", design, s.Path("out.dgn")}}) {
            const Ran r = RunRaising(command, c.raise);
            // Here the process must end by the signal itself, so that its parent sees SIGTERM or
            // SIGHUP and not an exit status. The text on stderr is shown on a failure but not
            // compared.
            EXPECT_EQ(r.signal, c.signal) << command[0] << " " << c.raise << "\n" << r.err;
            EXPECT_EQ(r.out, "") << command[0] << " " << c.raise;
            // With "@output" the file is already being written when the signal comes, so it has to
            // be gone before the process ends.
            EXPECT_EQ(s.Others({"large.dgn"}), std::vector<std::string>())
                << command[0] << " " << c.raise;
        }
    }
}

// The variable does nothing unless it names a signal and a point of the run.
TEST(DgnhostErrors, AMalformedRaiseVariableIsIgnored) {
    Scratch s("raise-ignored");
    // In order: nothing at all, a signal without a point, a signal that is not accepted,
    // percentages above 100 and below 0, a point that is no number, and an empty point after the
    // "@".
    for (const char* raise : {"", "INT", "KILL@50", "INT@101", "INT@-1", "INT@half", "TERM@"}) {
        const Ran r = RunRaising({"svg", DGN_SHOWCASE, "-o", s.Path("out.svg")}, raise);
        EXPECT_EQ(r.exitCode, 0) << raise << "\n" << r.err;
        EXPECT_TRUE(FileExists(s.Path("out.svg"))) << raise;
        // Removed after each round, or the next FileExists would be answered by the file of an
        // earlier run.
        std::filesystem::remove(s.Path("out.svg"));
    }
}

} // namespace
