// dgnhost info and tree run as processes: on the showcase design, on every sample design
// when ../shared/samples is present, and on several files at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "dgn_builder.h"
#include "dgnhost_run.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using dgnhosttest::HasLine;
using dgnhosttest::Ran;
using dgnhosttest::RunDgnhost;

// "elements line (3): 4, 1 deleted" lines as type -> total.
std::map<unsigned, long> ElementTotals(const std::string& info) {
    std::map<unsigned, long> totals;
    for (const std::string& line : dgnhosttest::Lines(info)) {
        // The prefix needs its trailing space: "elements: 25" is left out here, while "elements
        // deleted: 0" passes and is dropped below because it has no bracketed type number.
        if (line.rfind("elements ", 0) != 0) continue;
        // In "elements line (3): 4, 1 deleted" open is 13 and close is 16, so the type is the one
        // character from 15 and the total starts at 19. Searching for the last " (" lets a type
        // name hold spaces, as "shared cell definition" does.
        const std::size_t open = line.rfind(" ("), close = line.find("): ");
        // A close before open would make the length passed to substr wrap round to a huge unsigned
        // number, so such a line is skipped along with those missing either mark.
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        // stol stops at the first character that is no digit, so ", 1 deleted" is ignored and the
        // total still includes the deleted elements, as the expected counts do.
        totals[std::stoul(line.substr(open + 2, close - open - 2))] =
            std::stol(line.substr(close + 3));
    }
    return totals;
}

// "3:1 5:1" as type -> total.
std::map<unsigned, long> Totals(const std::string& text) {
    std::map<unsigned, long> totals;
    std::istringstream in(text);
    std::string item;
    // Items are split at white space, so a list broken over several string literals needs a space
    // at the end of each piece. "66:6" is stored as totals[66] = 6, and a type given twice would
    // keep its last count.
    while (in >> item)
        totals[std::stoul(item.substr(0, item.find(':')))] =
            std::stol(item.substr(item.find(':') + 1));
    return totals;
}

// Pins the report on a design whose contents are known. The element types listed add up to 21 of
// the 25 elements, so a change in one of the others shows only in the total.
TEST(DgnhostInfo, ShowcaseBlockGivesHeaderViewsElementsPrimitivesAndLevels) {
    const Ran r = RunDgnhost({"info", DGN_SHOWCASE});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // This run has no -q, so it also holds the program to writing nothing on the error stream for
    // a design that loads well.
    EXPECT_EQ(r.err, "");
    const char* const expected[] = {
        "design: 2-D, 5632 bytes, ends with the end-of-design word",
        "load: 2-D",
        "master unit: \"mu\" = 10 sub units",
        "sub unit: \"su\" = 1000 design units",
        "global origin: 0, 0 design units",
        "view windows on: 1 2",
        "views: 2",
        "view 0: \"Default\" (drawn)",
        "view 1: \"ROTATED\"",
        "elements: 25",
        "elements deleted: 0",
        "elements cell header (2): 1",
        "elements line (3): 4",
        "elements line string (4): 3",
        "elements shape (6): 4",
        "elements complex shape (14): 1",
        "elements ellipse (15): 2",
        "elements arc (16): 3",
        "elements text (17): 3",
        "shared cells: none",
        "blocks: 1",
        "primitives polygon: 2",      // the red square and the cyan complex shape
        "primitives poly-polygon: 1", // the cell with a hole
        "primitives ellipse: 2",      // native in 2-D mode: the turned ellipse and the circle
        "primitives arc: 2",
        "primitives text: 3",
        "levels used: 6",
        "level 3: \"Areas\"",
        "level 6: \"Cells\"",
        "references: 0",
        "fonts: none opened",
    };
    // Each expected line is looked for on its own, so neither the order of the report nor lines
    // added to it matter here.
    for (const char* line : expected)
        EXPECT_TRUE(HasLine(r.out, line)) << line << "\n" << r.out;
    // The order does matter for the first line, which has to name the file. The std::string makes
    // the + a concatenation, since two character pointers cannot be added.
    EXPECT_EQ(dgnhosttest::Lines(r.out).front(), std::string("file: ") + DGN_SHOWCASE);
}

// Loads one file both ways, so any difference between the two reports comes from --3d and not from
// the design.
TEST(DgnhostInfo, ThreeDimensionalDesignLoadsIn2DModeUnlessAsked) {
    dgntest::HeaderOptions options;
    options.is3D = true;
    dgntest::Design d;
    d.Add(dgntest::DesignHeader(options));
    d.Add(dgntest::Line3D({0, 0, 0}, {1000, 1000, 1000}).Level(1));
    const std::string path = dgntest::ProcessTempDir() + "three-d.dgn";
    dgnhosttest::WriteFile(path, d.ToBytes());
    const Ran flat = RunDgnhost({"info", path});
    const Ran deep = RunDgnhost({"info", "--3d", path});
    // The file goes before the first ASSERT, because a failing ASSERT returns from the test at
    // once and would leave it behind.
    fs::remove(path);
    ASSERT_EQ(flat.exitCode, 0) << flat.err;
    ASSERT_EQ(deep.exitCode, 0) << deep.err;
    EXPECT_TRUE(HasLine(flat.out, "load: 2-D (a 3-D design: --3d loads it so)")) << flat.out;
    EXPECT_TRUE(HasLine(deep.out, "load: 3-D")) << deep.out;
    EXPECT_TRUE(HasLine(deep.out, "views: 9")) << deep.out; // the default and eight standard views
    EXPECT_TRUE(HasLine(deep.out, "primitives line: 1")) << deep.out;
}

// Checks the place of the origin line as well as its text. The cases cover an origin close to the
// lower 32-bit limit, and a 3-D one with a fraction, which has to be printed with its third
// coordinate.
TEST(DgnhostInfo, TheGlobalOriginStandsBesideTheUnits) {
    struct Case {
        const char* name;
        bool is3D;
        dgntest::DPoint3 origin;
        const char* line;
    } const cases[] = {
        // As truss-2d.dgn has it: master units count from the lowest corner of the plane.
        {"origin-2d.dgn",
         false,
         {-2147483647, -2147483647, 0},
         "global origin: -2147483647, -2147483647 design units"},
        {"origin-3d.dgn", true, {1000.5, -20, 7}, "global origin: 1000.5, -20, 7 design units"},
    };
    for (const auto& c : cases) {
        dgntest::HeaderOptions options;
        options.is3D = c.is3D;
        options.globalOrigin = c.origin;
        dgntest::Design d;
        d.Add(dgntest::DesignHeader(options));
        const std::string path = dgntest::ProcessTempDir() + c.name;
        dgnhosttest::WriteFile(path, d.ToBytes());
        const Ran r = RunDgnhost({"info", "-q", path});
        fs::remove(path);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> lines = dgnhosttest::Lines(r.out);
        // The iterator is kept, not just a yes or no, because the line after this one is what the
        // test is about.
        const auto units =
            std::find(lines.begin(), lines.end(), "sub unit: \"su\" = 1000 design units");
        ASSERT_NE(units, lines.end()) << r.out;
        // Without this check, a report ending at the sub unit line would make units[1] below read
        // past the end of the vector.
        ASSERT_NE(units + 1, lines.end()) << r.out;
        EXPECT_EQ(units[1], c.line) << c.name;
    }
}

// Master units are counted from the global origin and design units are not: x 10000 gives (10000 -
// 5000) / 10000 = 0.5 and x 50000 gives 4.5, while y, with origin 0, runs from 2 to 4.5.
TEST(DgnhostInfo, TheDrawingsExtentIsGivenInDesignAndMasterUnits) {
    // 10 sub units of 1,000 design units a master unit, counted from x = 5000.
    dgnhosttest::Scratch s("extent");
    dgntest::HeaderOptions header;
    header.globalOrigin = {5000, 0, 0};
    dgntest::Design d;
    d.Add(dgntest::DesignHeader(header));
    d.Add(dgntest::Line2D({10000, 20000}, {50000, 45000}).Level(1));
    dgnhosttest::WriteFile(s.Path("line.dgn"), d.ToBytes());
    const Ran r = RunDgnhost({"info", "-q", s.Path("line.dgn")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(HasLine(r.out, "extent: 10000, 20000 to 50000, 45000 design units")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "extent: 0.5, 2 to 4.5, 4.5 master units")) << r.out;
}

// Curves after a line: one inside the line's box, one whose outline reaches past it, and
// one near the box's edge whose bound reaches past it while its arc stays inside.
TEST(DgnhostInfo, TheExtentTakesEveryCurvePointThatReachesPastWhatCameBefore) {
    // The circle in "inside" spans 25000 to 35000 both ways. "past" reaches x 50000 + 8000 =
    // 58000, and the lower half circle of "past-below" reaches y 20500 - 2000 = 18500. In "edge"
    // the full circle would reach x 9500, but the quarter drawn runs from 10500 to 11500, so the
    // left side must stay at 10000.
    const struct {
        const char* name;
        dgntest::Element curve;
        const char* extent;
    } kCases[] = {
        {"inside", dgntest::Arc2D(30000, 30000, 5000, 5000, 0, 360),
         "extent: 10000, 20000 to 50000, 45000 design units"},
        {"past", dgntest::Ellipse2D(50000, 30000, 8000, 3000),
         "extent: 10000, 20000 to 58000, 45000 design units"},
        {"past-below", dgntest::Arc2D(30000, 20500, 2000, 2000, 180, 180),
         "extent: 10000, 18500 to 50000, 45000 design units"},
        {"edge", dgntest::Arc2D(10500, 30000, 1000, 1000, 0, 90),
         "extent: 10000, 20000 to 50000, 45000 design units"},
    };
    dgnhosttest::Scratch s("curve-extent");
    for (const auto& c : kCases) {
        dgntest::Design d;
        d.Add(dgntest::DesignHeader());
        // The line comes before the curve so that the box from (10000, 20000) to (50000, 45000)
        // already stands when the curve is measured against it.
        d.Add(dgntest::Line2D({10000, 20000}, {50000, 45000}).Level(1));
        // The table is const, so the level is set on a temporary copy of the curve.
        d.Add(dgntest::Element(c.curve).Level(1));
        const std::string path = s.Path(std::string(c.name) + ".dgn");
        dgnhosttest::WriteFile(path, d.ToBytes());
        const Ran r = RunDgnhost({"info", "-q", path});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(HasLine(r.out, c.extent)) << c.name << "\n" << r.out;
    }
}

// A design that draws nothing is a success with a reason given: svg exits with 0 and states the
// reason on the error stream even under -q, while info has it as a line of its report.
TEST(DgnhostInfo, APictureWithNothingInItSaysWhy) {
    dgnhosttest::Scratch s("nothing-drawn");
    dgntest::Design header;
    header.Add(dgntest::DesignHeader());
    dgntest::HeaderOptions options3D;
    options3D.is3D = true;
    dgntest::Design surfaces;
    surfaces.Add(dgntest::DesignHeader(options3D));
    // Two surfaces are added because the reason given includes their number.
    surfaces.Add(dgntest::BsplineSurfaceHeader());
    surfaces.Add(dgntest::BsplineSurfaceHeader());
    const struct {
        const char* what;
        dgntest::Design design;
        const char* why;
    } cases[] = {
        {"a header alone", header, "no graphic element"},
        {"two B-spline surfaces", surfaces, "2 B-spline surface elements are not drawn"},
    };
    for (const auto& c : cases) {
        // Both cases use the same file name. That works because svg and info both run on a design
        // before the next pass writes over it.
        const std::string file = s.Path("design.dgn");
        dgnhosttest::WriteFile(file, c.design.ToBytes());
        const Ran svg = RunDgnhost({"svg", "-q", file, "-o", s.Path("out.svg")});
        EXPECT_EQ(svg.exitCode, 0) << c.what;
        // The whole error text is compared, so any further message from svg would fail the test
        // too.
        EXPECT_EQ(svg.err, "dgnhost: " + file + ": nothing drawn: " + c.why + "\n") << c.what;
        const Ran info = RunDgnhost({"info", "-q", file});
        EXPECT_TRUE(HasLine(info.out, std::string("nothing drawn: ") + c.why))
            << c.what << "\n" << info.out;
    }
}

TEST(DgnhostInfo, VersionSaysTheProgramsVersion) {
    const Ran r = RunDgnhost({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // The pieces are joined by the compiler as adjacent string literals, so DGNHOST_VERSION has to
    // be defined as a quoted string.
    EXPECT_EQ(r.out, "dgnhost " DGNHOST_VERSION "\n");
}

// Both designs hold a header and one whole line before the place where reading ends, so both
// expect a count of 2 and a single line primitive.
TEST(DgnhostInfo, ADesignThatEndsEarlySaysWhereAndKeepsWhatComesBefore) {
    const dgntest::Element line = dgntest::Line2D({0, 0}, {10, 10}).Level(1);
    dgntest::Design cut;
    cut.Add(dgntest::DesignHeader()).Add(line);
    cut.Add(dgntest::LineString2D({{0, 0}, {10, 0}, {10, 10}}).Level(1));
    cut.CutAt(cut.Offset(2) + 20); // in the middle of the line string
    dgntest::Design empty;         // an element with no words to follow ends the read
    empty.Add(dgntest::DesignHeader())
        .Add(line)
        .Add(dgntest::Line2D({0, 0}, {5, 5}).WordsToFollow(0));
    // This line stands after the element with no words and must not be drawn; "primitives line: 1"
    // below would become 2 if reading went on. The end word is left off so that both cases expect
    // the same "no end-of-design word" text.
    empty.Add(line).EndWord(false);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* elements;
    } cases[] = {
        {"cut-inside-last-element.dgn", cut.ToBytes(),
         "elements: 2 (the last one runs past the end of the file)"},
        {"element-with-no-words.dgn", empty.ToBytes(),
         "elements: 2 (the design ends at an element with no words)"},
    };
    for (const auto& c : cases) {
        const std::string path = dgntest::ProcessTempDir() + c.name;
        dgnhosttest::WriteFile(path, c.bytes);
        const Ran r = RunDgnhost({"info", path});
        fs::remove(path);
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        // The size is taken from the bytes written, so the expected text stays right if the
        // builder's output changes length.
        EXPECT_TRUE(HasLine(r.out, "design: 2-D, " + std::to_string(c.bytes.size()) +
                                       " bytes, no end-of-design word"))
            << c.name << "\n"
            << r.out;
        EXPECT_TRUE(HasLine(r.out, c.elements)) << c.name << "\n" << r.out;
        EXPECT_TRUE(HasLine(r.out, "primitives line: 1")) << c.name << "\n" << r.out;
    }
}

// Follows shared cells through definition, nesting and placing. The six instances are the two
// inside PAIR and the four placed in the design itself.
TEST(DgnhostInfo, SharedCellsAreCountedAndDrawnWhereTheyArePlaced) {
    // BOX placed twice and once more in each of PAIR's two places; PAIR placed once.
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    d.AddGroup(dgntest::SharedCellDefinition("BOX"),
               {dgntest::Shape2D({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}})
                    .Level(1)
                    .Linkage(dgntest::FillColorLinkage(2))});
    dgntest::CellPlacement right;
    right.origin = {500, 0, 0};
    d.AddGroup(dgntest::SharedCellDefinition("PAIR"),
               {dgntest::SharedCellInstance("BOX"), dgntest::SharedCellInstance("BOX", right)});
    // PAIR draws BOX twice and the next two instances draw it once each, which gives the four
    // polygons expected below.
    d.Add(dgntest::SharedCellInstance("PAIR"));
    d.Add(dgntest::SharedCellInstance("BOX", right));
    d.Add(dgntest::SharedCellInstance("BOX"));
    // An instance without a definition still counts as an element and as placed, but adds no
    // polygon and does not make the load fail.
    d.Add(dgntest::SharedCellInstance("GONE", right)); // no definition of that name
    const std::string path = dgntest::ProcessTempDir() + "shared-cells.dgn";
    dgnhosttest::WriteFile(path, d.ToBytes());
    const Ran r = RunDgnhost({"info", "-q", path});
    fs::remove(path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line :
         {"elements shared cell definition (34): 2", "elements shared cell (35): 6",
          "shared cells: 2 definitions, 4 instances placed, 2 inside definitions",
          "primitives polygon: 4", "level 1: \"Level 1\""})
        EXPECT_TRUE(HasLine(r.out, line)) << line << "\n" << r.out;
}

// The missing file stands between two good ones, so the second "file: " block shows that a failure
// does not stop the files after it, and exit status 1 shows that later successes do not hide it.
TEST(DgnhostInfo, SeveralFilesAreEachReportedAndAnyFailureShowsInTheExitStatus) {
    const std::string missing = dgntest::ProcessTempDir() + "no-such-design.dgn";
    const Ran r = RunDgnhost({"info", "-q", DGN_SHOWCASE, missing, DGN_SHOWCASE});
    EXPECT_EQ(r.exitCode, 1);
    std::size_t blocks = 0;
    for (const std::string& line : dgnhosttest::Lines(r.out))
        blocks += line.rfind("file: ", 0) == 0;
    // Each comparison above adds 0 or 1, so this is the number of lines that begin with "file: ".
    EXPECT_EQ(blocks, 2u) << r.out;
    EXPECT_NE(r.err.find(missing + ": no such file (STG_E_FILENOTFOUND 0x80030002)"),
              std::string::npos)
        << r.err;
}

// Runs the three forms of tree on one design. The same AppendLine call tells them apart: the plain
// form gives only a total, --primitives shows the call with its arguments, and --journal shows it
// with its interface and result.
TEST(DgnhostTree, CountsPrimitivesListsThemOrPrintsTheJournal) {
    const Ran counts = RunDgnhost({"tree", DGN_SHOWCASE});
    const Ran every = RunDgnhost({"tree", "--primitives", DGN_SHOWCASE});
    const Ran journal = RunDgnhost({"tree", "--journal", DGN_SHOWCASE});
    for (const Ran* r : {&counts, &every, &journal})
        ASSERT_EQ(r->exitCode, 0) << r->err;
    // The tree: document attributes, the nodes of both views, the master block.
    for (const char* text :
         {"@\"Format\" (2) = BSTR \"Microstation DGN\"", "[BSTR \"Default\"] Node#",
          "[BSTR \"ROTATED\"] Node#", "@\"BlockName\" (2) = BSTR \"Master\"",
          "layer 2 \"Areas\" 0x000000 visible 1"})
        EXPECT_NE(counts.out.find(text), std::string::npos) << text << "\n" << counts.out;
    EXPECT_NE(counts.out.find("284 AppendLine"), std::string::npos) << counts.out;
    // The coordinates must be absent here, as the plain form counts primitives and does not list
    // them.
    EXPECT_EQ(counts.out.find("AppendLine(6000, 28000, 30000, 28000)"), std::string::npos);
    EXPECT_NE(every.out.find("AppendLine(6000, 28000, 30000, 28000)"), std::string::npos);
    // The journal: the calls the module made on host objects, creations included.
    EXPECT_NE(journal.out.find("KavEngine.VnBlockRefs IClassFactory::CreateInstance() = S_OK"),
              std::string::npos)
        << journal.out.substr(0, 2000);
    EXPECT_NE(journal.out.find("IVnVectorBlock::AppendLine(6000, 28000, 30000, 28000) = S_OK"),
              std::string::npos);
}

// One row of known facts for a sample design, found by its file name. Every fact is checked both
// with and without --3d, so a row may hold only what does not depend on the way of loading.
struct SampleFacts {
    const char* file;
    const char* design; // the "design:" line's start
    // Written as "type:count" items for Totals. The maps are compared whole, so a type that is
    // missing or extra on either side fails as a wrong count does.
    const char* types;  // element counts by type, deleted ones included (MANIFEST.md)
    // The sum over all types, compared with the "elements deleted:" line.
    long deleted;
    // The 2-D rows have 1. The 3-D rows have at least 9, the default and eight standard views,
    // even when loaded without --3d.
    long views;             // nodes the filter offers
    const char* masterUnit; // null: not checked
    // Has to agree with types 34 and 35 in the counts: 206 definitions with 0 placed and 4 inside
    // instances go with "34:206" and "35:4".
    const char* sharedCells;
};

// Dimension, element counts and deleted counts as the sample folder's manifest gives them.
const SampleFacts kSamples[] = {
    {"smalltest-2d.dgn", "design: 2-D", "3:1 5:1 6:1 8:1 9:2 10:1 15:1 17:1 66:6", 0, 1,
     "master unit: \"mu\" = 10 sub units", "shared cells: none"},
    {"seed-2d.dgn", "design: 2-D", "8:1 9:1 10:1 66:9", 0, 1, nullptr, "shared cells: none"},
    {"seed-3d.dgn", "design: 3-D", "8:1 9:1 10:1", 0, 9, "master unit: \"m\" = 1000 sub units",
     "shared cells: none"},
    {"malformed-knot-2d.dgn", "design: 2-D", "9:1 26:1", 0, 1, nullptr, "shared cells: none"},
    {"mapsheet-a-2d.dgn", "design: 2-D",
     "2:295 3:6055 4:2650 5:35 6:359 8:1 9:1 10:1 11:479 12:40 14:91 15:345 16:281 17:3672 "
     "34:206 35:4 56:1 66:12",
     6221, 1, "master unit: \"m\" = 100 sub units",
     "shared cells: 206 definitions, 0 instances placed, 4 inside definitions"},
    {"mapsheet-b-2d.dgn", "design: 2-D",
     "2:9 4:1 5:15 6:16 8:1 9:2 10:1 11:12 15:10 17:21 56:1 66:33", 31, 1, nullptr,
     "shared cells: none"},
    {"mapsheet-c-2d.dgn", "design: 2-D",
     "3:10 4:68 5:42 6:2 8:1 9:2 10:1 11:12 12:11 17:32 56:1 66:33", 70, 1, nullptr,
     "shared cells: none"},
    {"truss-2d.dgn", "design: 2-D",
     "2:402 3:2758 4:404 5:1 7:133 8:1 9:1 10:1 11:17 12:15 14:7 15:89 16:325 17:1057 66:16", 5, 1,
     nullptr, "shared cells: none"},
    {"bspline-surfaces-3d.dgn", "design: 3-D",
     "2:14 3:60 5:8 8:1 9:2 10:1 17:1 21:1002 24:196 25:7 26:112 28:907 66:13", 6, 14, nullptr,
     "shared cells: none"},
    {"plant-seed-3d.dgn", "design: 3-D", "3:8 5:1 6:4 8:1 9:2 10:1 19:2 22:2 61:2 62:2 63:8 66:12",
     0, 9, nullptr, "shared cells: none"},
    {"peer-written-3d.dgn", "design: 3-D", "2:1 3:1 4:5 8:1 9:1 10:1 14:1 15:1 16:1 17:3", 0, 9,
     "master unit: \"M\" = 1000 sub units", "shared cells: none"},
};

// Loads every design in the sample folder twice. A design without a row in kSamples still has to
// load without messages and offer its default view.
TEST(DgnhostInfo, EverySampleLoadsAndItsFactsMatchTheManifest) {
    const fs::path dir(DGN_SAMPLES_DIR);
    std::error_code ec;
    // The samples are optional, so a missing folder skips the test instead of failing it. The
    // error_code form reports a file system error without throwing.
    if (!fs::is_directory(dir, ec)) GTEST_SKIP() << "no sample folder at " << dir;
    std::size_t seen = 0;
    // If the folder cannot be opened, the iterator equals the end one and the loop does not run;
    // the check on seen at the end then fails.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".dgn") continue;
        ++seen;
        const std::string name = entry.path().filename().string();
        for (const char* mode : {"", "--3d"}) {
            std::vector<std::string> args = {"info", "-q", entry.path().string()};
            // The empty mode stands for no option and must not be passed on as an empty argument.
            // The other goes in after the command: info --3d -q FILE.
            if (*mode) args.insert(args.begin() + 1, mode);
            const Ran r = RunDgnhost(args);
            // Ends the whole test, so samples that come later in the folder are not tried after a
            // failed load.
            ASSERT_EQ(r.exitCode, 0) << name << " " << mode << ": " << r.err;
            EXPECT_EQ(r.err, "") << name;
            EXPECT_TRUE(HasLine(r.out, "view 0: \"Default\" (drawn)")) << name << "\n" << r.out;
            const auto known = std::find_if(std::begin(kSamples), std::end(kSamples),
                                            [&](const SampleFacts& s) { return name == s.file; });
            if (known == std::end(kSamples)) continue; // a design no one has described here
            // The newline ties both searches to the start of a line. With a design line in the
            // report, equal positions mean that the first one begins with the expected dimension;
            // the size after it is not checked.
            EXPECT_EQ(r.out.find(std::string("\n") + known->design), r.out.find("\ndesign:"))
                << name;
            EXPECT_EQ(ElementTotals(r.out), Totals(known->types)) << name;
            EXPECT_TRUE(HasLine(r.out, "elements deleted: " + std::to_string(known->deleted)))
                << name;
            EXPECT_TRUE(HasLine(r.out, "views: " + std::to_string(known->views))) << name << "\n"
                                                                                  << r.out;
            if (known->masterUnit) {
                EXPECT_TRUE(HasLine(r.out, known->masterUnit)) << name << "\n" << r.out;
            }
            EXPECT_TRUE(HasLine(r.out, known->sharedCells)) << name << "\n" << r.out;
        }
    }
    // A folder that exists but holds no .dgn file would otherwise pass with nothing checked.
    EXPECT_GT(seen, 0u);
}

} // namespace
