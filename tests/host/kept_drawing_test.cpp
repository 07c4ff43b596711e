// The engine without its records: with the journal off and the drawing not kept, blocks
// answer as before and failure rules still apply, but nothing is recorded; Reset keeps the
// drawing again and leaves the journal as it was, so the journal is turned on as the
// fixture does.
#include "host_fixture.h"

TEST_F(HostTest, WithoutKeptDrawingBlocksAnswerAndFailAsBeforeButRecordNothing) {
    CComPtr<IDispatch> n, b;
    CComPtr<IVnDocument> doc;
    ASSERT_EQ(vnhost::CreateDocument(&doc), S_OK);
    doc->CreateChild(Name(u"Default"), I4(VN_CONTAINER), VARIANT_TRUE, nullptr, &n);
    CComQIPtr<IVnNode> node(n);
    node->CreateChild(I4(1000), I2(VN_VECTOR_BLOCK), VARIANT_FALSE, nullptr, &b);
    CComQIPtr<IVnVectorBlock> block(b);
    ASSERT_TRUE(block);

    vnhost::ClearJournal();
    vnhost::EnableJournal(false);
    vnhost::KeepDrawing(false);
    const LONG points[] = {1, 2, 3, 4};
    EXPECT_EQ(block->AppendPolygon(2, points, VARIANT_FALSE), S_OK);
    EXPECT_EQ(block->AppendPolygon(-1, points, VARIANT_FALSE), E_INVALIDARG);
    EXPECT_EQ(block->AppendPolygon(1, nullptr, VARIANT_FALSE), E_POINTER);
    vnhost::FailCall("AppendLine", E_OUTOFMEMORY);
    EXPECT_EQ(block->AppendLine(0, 0, 1, 1), E_OUTOFMEMORY);
    EXPECT_EQ(block->AppendLine(0, 0, 1, 1), S_OK);
    EXPECT_TRUE(vnhost::DrawingOf(block).empty());
    EXPECT_TRUE(vnhost::DrawingCallsOf(block).empty()); // the store holds nothing
    EXPECT_TRUE(vnhost::Journal().empty());

    vnhost::Reset();
    EXPECT_TRUE(vnhost::KeepingDrawing());
    vnhost::EnableJournal(true);
    EXPECT_EQ(block->AppendLine(5, 6, 7, 8), S_OK);
    ASSERT_EQ(vnhost::DrawingOf(block).size(), 1u);
    EXPECT_EQ(vnhost::DrawingOf(block)[0].Text(), "AppendLine(5, 6, 7, 8)");
    EXPECT_EQ(vnhost::Journal().size(), 1u);
}
