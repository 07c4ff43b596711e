// dgn_stats run as a process: its report of a design the builder writes, its -v listing,
// and its answers to no input, a missing file and a file that is not a design.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dgn_builder.h"
#include "run_process.h"
#include "temp_dir.h"

namespace {

using dgntest::Element;

std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = dgntest::ProcessTempDir() + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return path;
}

Element Square(int at, int size) {
    return dgntest::Shape2D(
        {{at, at}, {at + size, at}, {at + size, at + size}, {at, at + size}, {at, at}});
}

// Every kind of owner a primitive can have: an element of its own, a complex shape drawn
// at its last component, a grouped-hole cell drawn at its last ring, and a group still
// pending when the design ends.
std::vector<std::uint8_t> StatsFixture() {
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(dgntest::Line2D({0, 0}, {10, 10}).Level(1));
    d.Add(dgntest::Line2D({0, 0}, {5, 5}).Level(1).Deleted());
    d.Add(Square(0, 10).Level(1).Linkage(dgntest::FillColorLinkage(4)));
    d.AddGroup(dgntest::ComplexShapeHeader(2).Level(1),
               {dgntest::Line2D({0, 0}, {10, 0}), dgntest::LineString2D({{10, 0}, {10, 10}})});
    d.AddGroup(dgntest::CellHeader2D("HOLES", {0, 0}).Hole(),
               {Square(0, 100).Linkage(dgntest::FillColorLinkage(3)), Square(10, 10).Hole()});
    d.Add(dgntest::Text2D({100, 100}, "AB").Level(1));
    // The last cell claims more words than the design holds: its ring is drawn at the end.
    d.Add(dgntest::CellHeader2D("OPEN", {0, 0}).Hole().ComponentWords(500));
    d.Add(Square(0, 50).Linkage(dgntest::FillColorLinkage(2)).Complex());
    return d.ToBytes();
}

TEST(DgnStats, CountsEachPrimitiveForTheElementThatDrewIt) {
    const std::string path = WriteFile("stats-fixture.dgn", StatsFixture());
    const dgntest::ProcessResult run = dgntest::RunProcess({DGN_STATS_PROGRAM, path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string head = " type  elements  deleted  drawing      lines  polylines     points"
                             "   polygons multipolys       arcs   ellipses      texts\n";
    EXPECT_EQ(run.out, "stats-fixture.dgn (2-D)\n" + head +
                           "    2         2        0        1          0          0          0"
                           "          0          1          0          0          0\n"
                           "    3         3        1        1          1          0          0"
                           "          0          0          0          0          0\n"
                           "    4         1        0        0          0          0          0"
                           "          0          0          0          0          0\n"
                           "    6         4        0        1          0          0          0"
                           "          1          0          0          0          0\n"
                           "    9         1        0        0          0          0          0"
                           "          0          0          0          0          0\n"
                           "   14         1        0        1          0          1          0"
                           "          0          0          0          0          0\n"
                           "   17         1        0        1          0          0          0"
                           "          0          0          0          0          1\n"
                           "  end                                      0          0          0"
                           "          0          1          0          0          0\n"
                           "\n");

    // -v lists the live elements that drew nothing: the header, the complex shape's
    // components, the rings, and the cell header whose group was drawn only at the end.
    const dgntest::ProcessResult verbose = dgntest::RunProcess({DGN_STATS_PROGRAM, "-v", path});
    EXPECT_EQ(verbose.exitCode, 0);
    std::vector<std::string> listed;
    for (std::size_t at = verbose.out.find("  element "); at != std::string::npos;
         at = verbose.out.find("  element ", at + 1))
        listed.push_back(verbose.out.substr(at, verbose.out.find('\n', at) - at));
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "  element 0 at 0: type 9 level 8",
                          "  element 5 at 1782: type 3 level 0 complex-bit",
                          "  element 6 at 1834: type 4 level 0 complex-bit",
                          "  element 8 at 1980: type 6 level 0 complex-bit",
                          "  element 9 at 2074: type 6 level 0 complex-bit",
                          "  element 11 at 2214: type 2 level 0",
                          "  element 12 at 2306: type 6 level 0 complex-bit",
                      }));
    std::remove(path.c_str());
}

TEST(DgnStats, BadInputGetsOneLineAndAFailingStatus) {
    const std::string notDesign = WriteFile("not-a-design.dgn", {1, 2, 3, 4, 5, 6, 7, 8});
    const std::string design = WriteFile("one-line.dgn", dgntest::Design()
                                                             .Add(dgntest::DesignHeader())
                                                             .Add(dgntest::Line2D({0, 0}, {1, 1}))
                                                             .ToBytes());
    const struct {
        const char* title;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {"no input", {}, 2, "usage: dgn_stats [-v] file.dgn | folder ...\n"},
        {"a missing file",
         {"/no/such/design.dgn"},
         1,
         "/no/such/design.dgn: no such file or folder\n"},
        {"not a design", {notDesign}, 1, notDesign + ": not a design file\n"},
        // The other files are still reported.
        {"one good, one bad", {design, notDesign}, 1, notDesign + ": not a design file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<std::string> argv{DGN_STATS_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const dgntest::ProcessResult run = dgntest::RunProcess(argv);
        EXPECT_EQ(run.exitCode, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out.find("one-line.dgn (2-D)") != std::string::npos, c.args.size() == 2);
    }
    std::remove(notDesign.c_str());
    std::remove(design.c_str());
}

} // namespace
