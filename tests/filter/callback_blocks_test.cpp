// Blocks: which child each BeginBlock makes, the master block and the remembered names,
// EndBlock, and the references the callback holds.
#include <string>
#include <utility>

#include "callback_fixture.h"

namespace {

struct BlockStep {
    const char* name;
    const char* source;
    const char* child; // the child index made, or "master" when it draws into the master
};

struct BlockCase {
    const char* title;
    int mode3D;
    std::vector<BlockStep> steps;
};

// The master is the first source-less "Master"; a source-less name seen before (in any
// case) draws into it; a reference attachment is a block of its own whatever its name.
const BlockCase kBlockCases[] = {
    {"2-D",
     0,
     {{"Master", nullptr, "I4 2000"},
      {"Door", nullptr, "I4 1000"},
      {"DOOR", nullptr, "master"},
      {"door", "C:\\refs\\door.dgn", "I4 1001"},
      {"Window", nullptr, "I4 1002"},
      {"window", nullptr, "master"}}},
    {"2-D reference named master",
     0,
     {{"Master", nullptr, "I4 2000"},
      {"master", "C:\\refs\\plan.dgn", "I4 1000"},
      {"MASTER", "C:\\refs\\site.dgn", "I4 1001"},
      {"MASTER", nullptr, "master"}}},
    {"3-D",
     1,
     {{"Master", nullptr, "I4 1000"},
      {"Door", nullptr, "I4 1001"},
      {"dOOR", nullptr, "master"},
      {"Master", "C:\\refs\\plan.dgn", "I4 1002"}}},
    {"names are kept whole",
     0,
     {{"Master", nullptr, "I4 2000"},
      {"StairsAndLandings1", nullptr, "I4 1000"},
      {"StairsAndLandings2", nullptr, "I4 1001"},
      {"stairsandlandings2", nullptr, "master"},
      {"StairsAndLanding", nullptr, "I4 1002"}}},
};

TEST_F(CallbackTest, BeginBlockMakesOneChildPerNewBlock) {
    for (const BlockCase& c : kBlockCases) {
        SCOPED_TRACE(c.title);
        cb.reset();
        CComPtr<IDispatch> node;
        ASSERT_EQ(vnhost::CreateDocument(&document), S_OK);
        document->CreateChild(Name(u"Default"), I4(VN_CONTAINER), VARIANT_TRUE, nullptr, &node);
        LoadSettings settings;
        settings.node = CComQIPtr<IVnNode>(node);
        settings.mode3D = c.mode3D != 0;
        Remake(std::move(settings), false);
        DgnHandle master = 0;
        for (const BlockStep& s : c.steps) {
            SCOPED_TRACE(s.name);
            vnhost::ClearJournal();
            DgnHandle block = 0;
            ASSERT_EQ(cb->BeginBlock(&block, 1, s.name, s.source), S_OK);
            const auto made = vnhost::Calls("IVnNode::CreateChild");
            if (std::string(s.child) == "master") {
                EXPECT_EQ(block, master);
                EXPECT_TRUE(made.empty());
                continue;
            }
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0].args[0], s.child);
            EXPECT_EQ(made[0].args[1], c.mode3D ? "I2 1204" : "I2 1203");
            EXPECT_NE(block, 0u);
            EXPECT_NE(block, master);
            if (master == 0) master = block;
        }
        EXPECT_EQ(CParserCallbackProbe(*cb).MasterBlock(), master);
    }
}

TEST_F(CallbackTest, BeginBlockPutsSourceStateAndNameThenAddsTheBlock) {
    Begin();
    DgnHandle block = 0;
    ASSERT_EQ(cb->BeginBlock(&block, 0, "Plan \xE9", "C:\\refs\\plan.dgn"), S_OK);
    const std::string name = vnhost::NameOf(cb->Block2D(block));
    EXPECT_EQ(
        HostCalls(),
        (Lines{"IVnNode::CreateChild(I4 1000, I2 1203, 0, null, out) = S_OK -> " + name,
               "IVnVectorBlock::PutAttribute(\"BlockSource\", BSTR \"C:\\\\refs\\\\plan.dgn\", "
               "2) = S_OK",
               "IVnVectorBlock::PutAttribute(\"BlockDefState\", BOOL 0, 2) = S_OK",
               "IVnVectorBlock::PutAttribute(\"BlockName\", BSTR \"Plan \xC3\xA9\", 2) = S_OK",
               "IVnBlockRefs::AddBlock(" + name + ") = S_OK"}));
    CComVariant value;
    ASSERT_TRUE(vnhost::Attribute(cb->Block2D(block), u"BlockName", &value));
    EXPECT_EQ(std::u16string(value.bstrVal), u"Plan \u00E9"); // from the ANSI code page

    Remake(Settings3D());
    vnhost::ClearJournal();
    ASSERT_EQ(cb->BeginBlock(&block, 7, "Cell", nullptr), S_OK);
    EXPECT_EQ(HostCalls()[1],
              "IVnVectorBlock3D::PutAttribute(\"BlockDefState\", BOOL -1, 2) = S_OK");
}

TEST_F(CallbackTest, TheNameTableHoldsAtMost1023Names) {
    const DgnHandle master = Begin();
    DgnHandle block = 0;
    for (int i = 1; i < 1023; ++i)
        ASSERT_EQ(cb->BeginBlock(&block, 1, ("Cell" + std::to_string(i)).c_str(), nullptr), S_OK);
    EXPECT_EQ(CParserCallbackProbe(*cb).BlockNames().size(), 1023u);
    ASSERT_EQ(cb->BeginBlock(&block, 1, "Cell1022", nullptr), S_OK);
    EXPECT_EQ(block, master);
    // Not remembered: each instance gets a block of its own.
    DgnHandle first = 0, second = 0;
    ASSERT_EQ(cb->BeginBlock(&first, 1, "Late", nullptr), S_OK);
    ASSERT_EQ(cb->BeginBlock(&second, 1, "Late", nullptr), S_OK);
    EXPECT_NE(first, master);
    EXPECT_NE(second, first);
    EXPECT_EQ(CParserCallbackProbe(*cb).BlockNames().size(), 1023u);
    EXPECT_EQ(CParserCallbackProbe(*cb).NextBlockIndex(), 1000 + 1022 + 2);
}

TEST_F(CallbackTest, BeginBlockFailures) {
    // Without a master block a repeated name makes another block: no handle is ever 0.
    DgnHandle a = 0, b = 0;
    ASSERT_EQ(cb->BeginBlock(&a, 1, "Cell", nullptr), S_OK);
    ASSERT_EQ(cb->BeginBlock(&b, 1, "cell", nullptr), S_OK);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(CParserCallbackProbe(*cb).BlockNames().size(), 1u);

    DgnHandle block = 0xABCD;
    EXPECT_EQ(cb->BeginBlock(&block, 1, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(cb->BeginBlock(nullptr, 1, "Master", nullptr), E_POINTER);
    EXPECT_EQ(block, 0xABCDu);
    EXPECT_EQ(vnhost::CountCalls("CreateChild"), 2u);

    // The child cannot be made: the index stays raised, the name stays remembered.
    vnhost::FailCall("IVnNode::CreateChild", E_OUTOFMEMORY);
    EXPECT_EQ(cb->BeginBlock(&block, 1, "Stair", nullptr), E_FAIL);
    EXPECT_EQ(block, 0xABCDu);
    EXPECT_EQ(CParserCallbackProbe(*cb).NextBlockIndex(), 1003);
    EXPECT_EQ(CParserCallbackProbe(*cb).BlockNames().back(), "Stair");

    // No block-reference collection: the block is made and not added.
    Remake(Settings(), false);
    vnhost::ClearJournal();
    EXPECT_EQ(cb->BeginBlock(&block, 1, "Master", nullptr), S_OK);
    EXPECT_NE(cb->Block2D(block), nullptr);
    EXPECT_EQ(vnhost::CountCalls("AddBlock"), 0u);
    EXPECT_EQ(CParserCallbackProbe(*cb).MasterBlock(), block);

    // No node: nothing to make the block under.
    Remake(LoadSettings{});
    EXPECT_EQ(cb->BeginBlock(&block, 1, "Other", "C:\\r.dgn"), E_FAIL);

    // Failed attribute puts and AddBlock are not looked at.
    CComPtr<IDispatch> node;
    document->CreateChild(Name(u"Other"), I4(VN_CONTAINER), VARIANT_TRUE, nullptr, &node);
    LoadSettings other;
    other.node = CComQIPtr<IVnNode>(node);
    Remake(std::move(other));
    vnhost::FailCall("PutAttribute", E_FAIL, 0, -1);
    vnhost::FailCall("AddBlock", E_FAIL);
    EXPECT_EQ(cb->BeginBlock(&block, 1, "Cell9", nullptr), S_OK);
    EXPECT_NE(cb->Block2D(block), nullptr);
}

TEST_F(CallbackTest, EndBlockEndsAllButTheMasterOnce) {
    // Before any master, handle 0 is no block.
    EXPECT_EQ(cb->EndBlock(0), E_FAIL);
    EXPECT_EQ(cb->EndMasterBlock(), S_FALSE);

    const DgnHandle master = Begin();
    const DgnHandle cell = Begin("Cell");
    IVnVectorBlock* cellBlock = cb->Block2D(cell);
    EXPECT_EQ(cb->EndBlock(master), S_OK);
    EXPECT_EQ(cb->EndBlock(cell), S_OK);
    EXPECT_EQ(HostCalls(), Lines{"IVnVectorBlock::EndObject() = S_OK"});
    EXPECT_TRUE(vnhost::Ended(cellBlock));

    // An ended block's handle is closed; the master's stays open until EndMasterBlock.
    vnhost::ClearJournal();
    EXPECT_EQ(cb->EndBlock(cell), E_FAIL);
    EXPECT_EQ(cb->DrawLine(cell, 0, 0, 1, 1), E_FAIL);
    EXPECT_EQ(cb->Block2D(cell), nullptr);
    EXPECT_EQ(cb->DrawLine(master, 0, 0, 1, 1), S_OK);
    EXPECT_EQ(cb->EndMasterBlock(), S_OK);
    EXPECT_EQ(cb->EndMasterBlock(), S_FALSE);
    EXPECT_EQ(cb->DrawLine(master, 0, 0, 1, 1), E_FAIL);
    EXPECT_EQ(HostCalls(), (Lines{"IVnVectorBlock::AppendLine(0, 0, 1, 1) = S_OK",
                                  "IVnVectorBlock::EndObject() = S_OK"}));

    // EndBlock passes the host's result on; 3-D blocks end alike.
    Remake(Settings3D());
    const DgnHandle solid = Begin("Solid", "C:\\s.dgn");
    vnhost::FailCall("EndObject", E_OUTOFMEMORY);
    EXPECT_EQ(cb->EndBlock(solid), E_OUTOFMEMORY);
    EXPECT_EQ(HostCalls(), Lines{"IVnVectorBlock3D::EndObject() = E_OUTOFMEMORY (injected)"});
}

TEST_F(CallbackTest, TheCallbackHoldsEveryBlockUntilItIsDestroyed) {
    const DgnHandle master = Begin();
    const DgnHandle cell = Begin("Cell");
    IVnVectorBlock* masterBlock = cb->Block2D(master);
    IVnVectorBlock* cellBlock = cb->Block2D(cell);
    // The node, the block references and the callback.
    EXPECT_EQ(vnhost::RefCount(masterBlock), 3);
    EXPECT_EQ(vnhost::RefCount(cellBlock), 3);
    cb->EndBlock(cell);
    EXPECT_EQ(vnhost::RefCount(cellBlock), 3);
    // The block references kept here, the callback's own references go with it.
    CComPtr<IVnBlockRefs> refs = cb->BlockRefs();
    cb.reset();
    EXPECT_EQ(vnhost::RefCount(cellBlock), 2); // the node and the block references
    EXPECT_EQ(vnhost::RefCount(masterBlock), 2);
    refs.Release();
    EXPECT_EQ(vnhost::RefCount(cellBlock), 1); // the node
    EXPECT_EQ(vnhost::RefCount(masterBlock), 1);
}

} // namespace
