// dgnhost on designs whose load leaves something out: one warning line on stderr per kind
// the filter reports, with -q too, and the counts in info.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "budget_designs.h"
#include "dgn_builder.h"
#include "dgnhost_run.h"

namespace {

using namespace dgnhosttest;

// The lines of `text` that start with `prefix`.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

TEST(DgnhostBudget, EachKindLeftOutIsWarnedOfAndListedByInfo) {
    Scratch s("budget");
    const struct {
        const char* name;
        std::vector<std::uint8_t> design;
        std::string said;
    } cases[] = {
        {"deep.dgn", dgntest::TextFanOutDesign(17, 1),
         "1 shared-cell instances not drawn: the load's drawing budget or nesting limit was "
         "reached"},
        // The design attaches itself 256 times: the last attachment is one past those a
        // load follows.
        {"self.dgn", dgntest::TextsSelfAttachedDesign("self.dgn", 1, 256),
         "1 reference attachments not drawn: the load's drawing budget or attachment limit "
         "was reached"},
    };
    for (const auto& c : cases) {
        const std::string path = s.Path(c.name);
        WriteFile(path, c.design);
        for (const char* quiet : {"", "-q"}) {
            std::vector<std::string> args = {"info", path};
            if (*quiet) args.push_back(quiet);
            const Ran r = RunDgnhost(args);
            EXPECT_EQ(r.exitCode, 0) << c.name << quiet << r.err;
            EXPECT_EQ(r.err, "dgnhost: " + path + ": " + c.said + "\n") << c.name << quiet;
            EXPECT_EQ(LinesStarting(r.out, "not drawn: "),
                      std::vector<std::string>{"not drawn: " + c.said})
                << c.name << quiet;
        }
    }
}

TEST(DgnhostBudget, CountsAreWrittenWithThousandsSeparators) {
    // Every one of 1,300 instances sits 17 deep in its own nesting.
    Scratch s("budget-many");
    std::vector<std::uint8_t> bytes = dgntest::TextFanOutDesign(17, 1);
    dgntest::Design more;
    for (int i = 1; i < 1300; ++i)
        more.Add(dgntest::SharedCellInstance("L17", dgntest::CellPlacement{}).Level(1));
    const std::vector<std::uint8_t> tail = more.ToBytes();
    bytes.resize(bytes.size() - 2); // the end word goes after the further instances
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    const std::string path = s.Path("many.dgn");
    WriteFile(path, bytes);
    const Ran r = RunDgnhost({"svg", path, "-o", s.Path("many.svg")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "dgnhost: " + path +
                         ": 1,300 shared-cell instances not drawn: the load's drawing budget or "
                         "nesting limit was reached\n");
}

} // namespace
