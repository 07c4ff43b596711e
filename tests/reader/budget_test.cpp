// The bounds of one read: a flat design draws every instance however many it holds;
// headers whose counts lie end at the first element that is not their component; a
// definition met inside the one before it is stored; and designs whose drawing multiplies
// stop at the read's drawing budget, at an element's edge, with what was left out counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "budget_designs.h"
#include "dgn/dgn_api.h"
#include "dgn_parser.h"
#include "memory_callback.h"
#include "pass_run.h"

namespace {

using Calls = std::vector<std::string>;

// A whole read through the handle API into `cb`, which serves the design; what the read
// left out goes to `omitted`.
HRESULT ReadInto(MemoryCallback& cb, DgnOmissions* omitted) {
    std::uint32_t parser = 0;
    EXPECT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    EXPECT_EQ(DgnOpenDesign(parser, MemoryCallback::kFile), 0);
    cb.Rewind();
    const HRESULT read = DgnReadDesign(parser, MemoryCallback::kFile, nullptr);
    EXPECT_EQ(DgnGetOmissions(parser, omitted), S_OK);
    DgnDestroyParser(parser);
    return read;
}

// A read into a callback that counts what it is sent; references open the design itself.
struct CountedRead {
    std::vector<std::uint8_t> bytes;
    MemoryCallback cb;
    HRESULT read = E_FAIL;
    DgnOmissions omitted = {};

    explicit CountedRead(std::vector<std::uint8_t> design)
        : bytes(std::move(design)), cb(bytes.data(), bytes.size()) {
        cb.ServeReferences(true);
        read = ReadInto(cb, &omitted);
    }
    std::uint64_t Work() const { return cb.primitives + cb.points; }
};

// A whole read by a parser the test keeps, so that its shared-cell store can be looked at.
struct StoreRead {
    dgntest::RecordingCallback cb;
    CDgnParser parser;

    explicit StoreRead(const std::vector<std::uint8_t>& bytes) {
        parser.SetCallback(&cb);
        const DgnHandle file = cb.AddFile(bytes);
        EXPECT_EQ(parser.CheckDesignFile(file), 0);
        cb.FileOf(file).pos = 0;
        EXPECT_EQ(parser.ParseDesignFile(file, nullptr), S_OK);
    }
};

TEST(ReadBudget, AFlatDesignOfFiftyThousandInstancesDrawsThemAll) {
    const CountedRead r(dgntest::FlatInstancesDesign(50000));
    EXPECT_EQ(r.read, S_OK);
    EXPECT_EQ(r.cb.primitives, 4u * 50000);
    EXPECT_EQ(r.cb.points, 20u * 4 * 50000);
    EXPECT_EQ(r.omitted.sharedCellInstances, 0u);
    EXPECT_EQ(r.omitted.referenceAttachments, 0u);
    EXPECT_EQ(r.omitted.elements, 0u);
}

TEST(ReadBudget, ACountThatLiesEndsAtTheFirstElementThatIsNoComponent) {
    // The shape is drawn from the two components it has, and the five lines after it are
    // drawn as lines of their own.
    const Calls lines = {"DrawLine 101 0 200 0 300", "DrawLine 101 1 200 1 300",
                         "DrawLine 101 2 200 2 300", "DrawLine 101 3 200 3 300",
                         "DrawLine 101 4 200 4 300"};
    const struct {
        const char* name;
        std::vector<std::uint8_t> design;
        Calls before;
    } cases[] = {
        {"a complex count of 65,535",
         dgntest::LyingComplexCountDesign(),
         {"DrawPolyline 101 4 0,0 100,0 100,100 0,0"}},
        // A cell without levels draws nothing of its own: its component is passed over.
        {"a cell length of 60,000 words", dgntest::LyingCellLengthDesign(), {}},
        {"a definition length of 60,000 words", dgntest::LyingDefinitionLengthDesign(), {}},
    };
    for (const auto& c : cases) {
        dgntest::PassRun r(c.design);
        EXPECT_EQ(r.read, S_OK) << c.name;
        Calls expected = c.before;
        expected.insert(expected.end(), lines.begin(), lines.end());
        Calls drawn = r.Drawn();
        if (drawn.size() > lines.size() + c.before.size())
            drawn.resize(lines.size() + c.before.size()); // what follows the lines: below
        EXPECT_EQ(drawn, expected) << c.name;
    }
    // The definition keeps its one component, which its instance draws.
    dgntest::PassRun r(dgntest::LyingDefinitionLengthDesign());
    EXPECT_EQ(r.cb.CallsStartingWith("DrawLine 102 "), Calls{"DrawLine 102 1000 0 1100 0"});
}

TEST(ReadBudget, ADefinitionThatClaimsWordsPastTheDesignsEndKeepsItsComponents) {
    // The length claims 60,000 words; one component, then the end of the design.
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(dgntest::SharedCellDefinition("LIAR").ComponentWords(60000));
    d.Add(dgntest::Line2D({0, 0}, {100, 0}).Level(1).Complex());
    const std::vector<std::uint8_t> bytes = d.ToBytes();
    const StoreRead r(bytes);
    const CDgnParser& parser = r.parser;
    ASSERT_EQ(parser.SharedCellCount(), 1);
    const dgntest::Element line = dgntest::Line2D({0, 0}, {100, 0});
    EXPECT_EQ(parser.SharedCell(0)->Size(),
              2 * (dgntest::SharedCellDefinition("LIAR").WordCount() + line.WordCount()));
}

TEST(ReadBudget, ADefinitionInsideTheOneBeforeItIsStoredAndSharesItsCopy) {
    // OUTER's words hold INNER and a line string of 800 vertices: both instances draw the
    // line string, and the store holds the bytes once.
    const std::vector<std::uint8_t> bytes = dgntest::NestedDefinitionDesign();
    const StoreRead r(bytes);
    const CDgnParser& parser = r.parser;
    ASSERT_EQ(parser.SharedCellCount(), 2);
    EXPECT_EQ(parser.SharedCell(0)->Name(), "OUTER");
    EXPECT_EQ(parser.SharedCell(1)->Name(), "INNER");
    EXPECT_EQ(parser.SharedCell(0)->storage, parser.SharedCell(1)->storage);
    EXPECT_LE(parser.SharedCell(0)->storage->size(), bytes.size());
    EXPECT_EQ(r.cb.CallsStartingWith("DrawPolyline").size(), 2u);
    for (const std::string& call : r.cb.CallsStartingWith("DrawPolyline"))
        EXPECT_NE(call.find(" 800 "), std::string::npos) << call;
}

TEST(ReadBudget, WhatMultipliesStopsAtTheBudgetAndIsCounted) {
    // Each design would draw tens of millions of primitives; the read stops near its
    // budget (the floor and 16 for each byte of each file, the design counted once), ends
    // no element half-way, and says what it left out.
    const std::uint64_t kOneElement =
        60000; // the most one element here draws: two hatch directions
    const struct {
        const char* name;
        std::vector<std::uint8_t> design;
        std::uint32_t DgnOmissions::*kind;
    } cases[] = {
        {"five levels of 16 instances of a 255-character text", dgntest::TextFanOutDesign(5, 16),
         &DgnOmissions::sharedCellInstances},
        {"20 hatched shapes attached to themselves 255 times",
         dgntest::HatchedSelfAttachedDesign("self.dgn", 20, 255),
         &DgnOmissions::referenceAttachments},
        {"200 long texts attached to themselves 255 times",
         dgntest::TextsSelfAttachedDesign("self.dgn", 200, 255),
         &DgnOmissions::referenceAttachments},
        {"4,000 hatched shapes", dgntest::HatchedSelfAttachedDesign("self.dgn", 4000, 0),
         &DgnOmissions::elements},
    };
    for (const auto& c : cases) {
        const CountedRead r(c.design);
        EXPECT_EQ(r.read, S_OK) << c.name;
        const std::uint64_t files = r.omitted.referenceAttachments > 0 ? 2 : 1;
        const std::uint64_t budget =
            DGN_DRAW_BUDGET_FLOOR + DGN_DRAW_BUDGET_PER_BYTE * files * r.bytes.size();
        // Instances spend a little of it besides what they draw.
        EXPECT_GT(r.Work(), budget - budget / 100) << c.name;
        EXPECT_LT(r.Work(), budget + kOneElement) << c.name;
        EXPECT_GT(r.omitted.*c.kind, 0u) << c.name;
    }
}

// Counts as MemoryCallback does, and keeps the last line drawn, the name of the last block
// begun and the number of blocks.
struct LastCalls : MemoryCallback {
    using MemoryCallback::MemoryCallback;
    std::vector<std::int64_t> lastLine; // block, x1, y1, x2, y2
    std::string lastBlock;
    std::uint64_t blocks = 0;
    HRESULT DrawLine(DgnHandle block, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                     std::int32_t y2) override {
        lastLine = {block, x1, y1, x2, y2};
        return MemoryCallback::DrawLine(block, x1, y1, x2, y2);
    }
    HRESULT BeginBlock(DgnHandle* block, int state, const char* name, const char* file) override {
        lastBlock = name != nullptr ? name : "";
        ++blocks;
        return MemoryCallback::BeginBlock(block, state, name, file);
    }
};

TEST(ReadBudget, InstancesThatDrawNothingStillSpendTheBudget) {
    // Six levels of 16 instances over a component that draws nothing, placed 200 times:
    // each placed instance may walk its own words, so only the drawing budget, which
    // every instance and component walked spends, bounds the whole.
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    dgntest::Element leaf(56);
    leaf.Words(std::vector<std::uint16_t>(10));
    d.AddGroup(dgntest::SharedCellDefinition("L0"), {leaf});
    for (int level = 1; level <= 6; ++level)
        d.AddGroup(dgntest::SharedCellDefinition("L" + std::to_string(level)),
                   std::vector<dgntest::Element>(
                       16, dgntest::SharedCellInstance("L" + std::to_string(level - 1),
                                                       dgntest::CellPlacement{})));
    for (int i = 0; i < 200; ++i)
        d.Add(dgntest::SharedCellInstance("L6", dgntest::CellPlacement{}));
    const std::vector<std::uint8_t> bytes = d.ToBytes();
    LastCalls cb(bytes.data(), bytes.size());
    DgnOmissions omitted = {};
    EXPECT_EQ(ReadInto(cb, &omitted), S_OK);
    EXPECT_EQ(cb.primitives, 0u);
    // Each instance spends at least its own share: the blocks stay within what the budget
    // pays for (without it, each placed instance would open some 180,000).
    const std::uint64_t budget = DGN_DRAW_BUDGET_FLOOR + DGN_DRAW_BUDGET_PER_BYTE * bytes.size();
    EXPECT_LE(cb.blocks, budget / DGN_INSTANCE_WORK + 1);
    EXPECT_GT(omitted.sharedCellInstances, 100u);
}

TEST(ReadBudget, PastTheBudgetTheMastersOwnElementsAreStillDrawn) {
    // The fan-out spends the budget; the line placed after it is cheap and is drawn, the
    // instance after that is not.
    std::vector<std::uint8_t> bytes = dgntest::TextFanOutDesign(5, 16);
    dgntest::Design tail;
    tail.Add(dgntest::Line2D({7, 7}, {8, 8}).Level(1));
    tail.Add(dgntest::SharedCellInstance("L1", dgntest::CellPlacement{}).Level(1));
    const std::vector<std::uint8_t> more = tail.ToBytes();
    bytes.resize(bytes.size() - 2); // the end word goes after the tail
    bytes.insert(bytes.end(), more.begin(), more.end());
    LastCalls cb(bytes.data(), bytes.size());
    DgnOmissions omitted = {};
    EXPECT_EQ(ReadInto(cb, &omitted), S_OK);
    EXPECT_EQ(cb.lastLine, (std::vector<std::int64_t>{1, 7, 7, 8, 8})); // in the master's block
    EXPECT_NE(cb.lastBlock, "L1");
    EXPECT_GT(omitted.sharedCellInstances, 1u); // the fan-out's and the last instance
}

} // namespace
