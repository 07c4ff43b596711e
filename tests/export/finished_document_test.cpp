// A closed document is finished: CloseDocument writes the end-of-design word once, and
// nothing reaches the file after it, neither a second end word nor a sink's elements.
#include "vector_sink_fixture.h"

TEST_F(VectorSinkTest, ASecondCloseDocumentLeavesTheFinishedFileAsItIs) {
    StartSink();
    ASSERT_EQ(sink->AppendLine(0, 0, 10, 10), S_OK);
    ASSERT_EQ(filter->CloseDocument(), S_OK);
    const exporttest::Bytes finished = exporttest::Contents(stream);
    ASSERT_EQ(finished.size(), 5616u + 52u + 2u);

    // The filter has no document left to end; the document's sinks are refused.
    EXPECT_EQ(filter->CloseDocument(), E_FAIL);
    EXPECT_EQ(sink->AppendLine(1, 1, 2, 2), E_UNEXPECTED);
    const LONG square[8] = {0, 0, 5, 0, 5, 5, 0, 5};
    EXPECT_EQ(sink->AppendPolygon(4, square, TRUE), E_UNEXPECTED);
    EXPECT_EQ(VectorSink(structure)->AppendPoint(3, 3), E_UNEXPECTED);
    EXPECT_EQ(exporttest::Contents(stream), finished);

    // A new document starts and ends as the first did.
    Start();
    EXPECT_EQ(filter->CloseDocument(), S_OK);
    EXPECT_EQ(exporttest::Contents(stream).size(), finished.size() + 5616u + 2u);
}
