// The journal of calls, point arrays copied at the call, and failure injection.
#include "host_fixture.h"

namespace {

// Builds a document with a container node and a vector block numbered 1000 in it. The node goes
// out through the parameter so that both stay referenced after the local document pointer is gone.
CComPtr<IVnVectorBlock> NewBlock(CComPtr<IVnNode>& node) {
    CComPtr<IDispatch> n, block;
    CComPtr<IVnDocument> doc;
    vnhost::CreateDocument(&doc);
    doc->CreateChild(Name(u"Default"), I4(VN_CONTAINER), VARIANT_TRUE, nullptr, &n);
    node = CComQIPtr<IVnNode>(n);
    node->CreateChild(I4(1000), I2(VN_VECTOR_BLOCK), VARIANT_FALSE, nullptr, &block);
    return CComQIPtr<IVnVectorBlock>(block);
}

TEST_F(HostTest, JournalRecordsArgumentsResultsAndCreatedObjects) {
    CComPtr<IVnNode> node;
    CComPtr<IVnVectorBlock> block = NewBlock(node);
    LONG points[] = {1, 2, 3, 4};
    block->AppendPolygon(2, points, VARIANT_FALSE);
    points[0] = 99; // the journal and the block keep the values of the call
    block->AppendArc3(0, 0, 5, 5, 0.5f, 360.0f, 0.1f);
    const std::vector<vnhost::JournalEntry> calls = vnhost::Calls("IVnVectorBlock::AppendPolygon");
    ASSERT_EQ(calls.size(), 1u);
    // The number in VectorBlock#4 follows the order in which objects are created, so another
    // object made earlier in NewBlock would change this text.
    EXPECT_EQ(calls[0].Text(),
              "VectorBlock#4 IVnVectorBlock::AppendPolygon(2, [1, 2, 3, 4], 0) = S_OK");
    const auto prims = vnhost::Primitives(block);
    ASSERT_EQ(prims.size(), 2u);
    // The arguments are flattened in call order: the point count 2, the four coordinates, then
    // VARIANT_FALSE as 0.
    EXPECT_EQ(prims[0].numbers, (std::vector<double>{2, 1, 2, 3, 4, 0}));
    EXPECT_EQ(prims[1].Text(), "AppendArc3(0, 0, 5, 5, 0.5, 360, 0.1)"); // float shortest form
    EXPECT_EQ(vnhost::Calls("CreateChild").back().created, "VectorBlock#4");

    vnhost::EnableJournal(false); // blocks still keep what they are given
    const std::size_t before = vnhost::Journal().size();
    // The journal and the drawing are separate stores: this call takes the block from two
    // primitives to three and adds nothing to the journal.
    block->AppendLine(1, 2, 3, 4);
    EXPECT_EQ(vnhost::Journal().size(), before);
    EXPECT_EQ(vnhost::Primitives(block).size(), 3u);
    vnhost::EnableJournal(true);
}

TEST_F(HostTest, PolygonArgumentsAreCheckedBeforeTheArraysAreRead) {
    CComPtr<IVnNode> node;
    CComPtr<IVnVectorBlock> block = NewBlock(node);
    const LONG counts[] = {2, 1};
    const LONG pts[] = {0, 0, 1, 1, 2, 2};
    // The ring counts add up to 2 + 1 = 3 points, which the total has to match, so 4 is refused.
    // Null arrays are accepted when there are no rings and give E_POINTER when there are.
    const struct {
        LONG rings;
        const LONG* counts;
        LONG total;
        const LONG* points;
        HRESULT hr;
    } cases[] = {{2, counts, 3, pts, S_OK},       {2, counts, 4, pts, E_INVALIDARG},
                 {0, nullptr, 0, nullptr, S_OK},  {-1, counts, 3, pts, E_INVALIDARG},
                 {2, nullptr, 3, pts, E_POINTER}, {2, counts, 3, nullptr, E_POINTER}};
    for (const auto& c : cases)
        EXPECT_EQ(block->AppendPolyPolygon(c.rings, c.counts, c.total, c.points, VARIANT_TRUE),
                  c.hr);
    EXPECT_EQ(block->AppendPolygon(-1, pts, VARIANT_TRUE), E_INVALIDARG);
    EXPECT_EQ(block->AppendPolygon(1, nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(block->AppendPolygon(0, nullptr, VARIANT_TRUE), S_OK);
    // The valid call, the one with no rings and the polygon of no points each leave a primitive;
    // the refused calls leave none.
    EXPECT_EQ(vnhost::Primitives(block).size(), 3u);
}

TEST_F(HostTest, FailureRulesSkipCountAndNarrowToOneObject) {
    CComPtr<IVnNode> node;
    CComPtr<IVnVectorBlock> block = NewBlock(node);
    // One call is let through, two fail, and the rule is then used up, which gives the sequence
    // below.
    vnhost::FailCall("AppendLine", E_OUTOFMEMORY, 1, 2);
    const HRESULT expected[] = {S_OK, E_OUTOFMEMORY, E_OUTOFMEMORY, S_OK};
    for (HRESULT hr : expected)
        EXPECT_EQ(block->AppendLine(0, 0, 1, 1), hr);
    EXPECT_EQ(vnhost::Primitives(block).size(), 2u); // failed calls do nothing

    // The last argument ties the rule to this one node by its journal name.
    vnhost::FailCall("IVnNode::CreateChild", E_FAIL, 0, -1, vnhost::NameOf(node));
    CComPtr<IDispatch> child;
    EXPECT_EQ(node->CreateChild(I4(1), I2(VN_VECTOR_BLOCK), VARIANT_FALSE, nullptr, &child),
              E_FAIL);
    EXPECT_FALSE(child);
    const auto entry = vnhost::Calls("CreateChild").back();
    // The flag tells a failure made by a rule from one the method returned itself.
    EXPECT_TRUE(entry.injected);

    vnhost::FailCreate("KavEngine.VnLayers", E_OUTOFMEMORY);
    CComPtr<IVnLayers> layers;
    EXPECT_EQ(layers.CoCreateInstance(u"KavEngine.VnLayers"), E_OUTOFMEMORY);
    EXPECT_EQ(layers.CoCreateInstance(u"KavEngine.VnLayers"), S_OK); // once only
    // The failed attempt is journalled as well. The document from NewBlock adds nothing here, as
    // CreateDocument is not counted as a CreateInstance call.
    EXPECT_EQ(vnhost::CountCalls("CreateInstance"), 2u);
}

TEST_F(HostTest, CollectionsKeepWhatTheyAreGiven) {
    CComPtr<IVnLayers> layers;
    CComPtr<IVnPenTable> pens;
    CComPtr<IVnBlockRefs> refs;
    ASSERT_EQ(layers.CoCreateInstance(u"KavEngine.VnLayers"), S_OK);
    ASSERT_EQ(pens.CoCreateInstance(u"KavEngine.VnPenTable"), S_OK);
    ASSERT_EQ(refs.CoCreateInstance(u"KavEngine.VnBlockRefs"), S_OK);
    layers->AddLayer(0, CComBSTR(u"Level 1"), 0x0000FF, 1);
    for (LONG i = 0; i < 32; ++i)
        pens->SetPen(i, -1, -1.0, -1);
    CComPtr<IVnNode> node;
    CComPtr<IVnVectorBlock> block = NewBlock(node);
    EXPECT_EQ(refs->AddBlock(block), S_OK);
    // The null block is refused without being stored, so one reference is counted below.
    EXPECT_EQ(refs->AddBlock(nullptr), E_POINTER);
    const auto l = vnhost::Layers(layers);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].name, u"Level 1");
    EXPECT_EQ(l[0].visible, 1); // the value received, not a VARIANT_BOOL
    EXPECT_EQ(vnhost::Pens(pens).size(), 32u);
    EXPECT_EQ(vnhost::BlockRefs(refs).size(), 1u);
    EXPECT_EQ(vnhost::RefCount(block), 3); // the node, the references and this test
}

} // namespace
