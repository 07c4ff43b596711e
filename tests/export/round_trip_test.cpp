// Written files read back through the reader: every primitive with its symbology.
#include "dgn/dgn_api.h"
#include "recording_callback.h"
#include "vector_sink_fixture.h"

namespace {

// Each primitive the reader draws, with the line colour and style in force for it
// ("DrawLine 101 0 0 10 5 | 0x00FF0000 0"); a fill colour is a line of its own.
std::vector<std::string> ReadBack(const exporttest::Bytes& bytes, HRESULT* read) {
    dgntest::RecordingCallback cb;
    std::uint32_t parser = 0;
    EXPECT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    const DgnHandle file = cb.AddFile(bytes);
    EXPECT_EQ(DgnOpenDesign(parser, file), 0);
    cb.FileOf(file).pos = 0;
    *read = DgnReadDesign(parser, file, nullptr);
    EXPECT_TRUE(cb.BracketErrors().empty());
    DgnDestroyParser(parser);
    std::vector<std::string> drawn;
    std::string color, style;
    auto tail = [](const std::string& call) { return call.substr(call.rfind(' ') + 1); };
    for (const std::string& call : cb.Calls()) {
        if (call.rfind("SetLineColor", 0) == 0) color = tail(call);
        if (call.rfind("SetLineStyle", 0) == 0) style = tail(call);
        if (call.rfind("SetFillColor", 0) == 0) drawn.push_back(call);
        if (call.rfind("Draw", 0) == 0) drawn.push_back(call + " | " + color + " " + style);
    }
    return drawn;
}

} // namespace

TEST_F(VectorSinkTest, WrittenFileReadsBackThroughTheReader) {
    StartSink();
    EXPECT_EQ(sink->AppendLayer(3), S_OK);
    EXPECT_EQ(sink->AppendDrawColor2(1), S_OK);
    EXPECT_EQ(sink->AppendLine(0, 0, 10, 5), S_OK);
    EXPECT_EQ(sink->AppendLineStyle(2), S_OK); // design style 1, read back as host style 2
    const LONG triangle[6] = {0, 0, 9, 0, 9, 9};
    EXPECT_EQ(sink->AppendPolygon(3, triangle, FALSE), S_OK);
    EXPECT_EQ(sink->AppendDrawColor1(0, 255, 0), S_OK); // index 2
    EXPECT_EQ(sink->AppendPolygon(3, triangle, TRUE), S_OK);
    EXPECT_EQ(sink->AppendPoint(-4, 7), S_OK);
    EXPECT_EQ(sink->AppendRectangle(1, 2, 3, 4, FALSE), S_OK);
    EXPECT_EQ(sink->AppendCircle(100, 100, 50, TRUE), S_OK);
    EXPECT_EQ(sink->AppendArc3(0, 0, 60, 60, 0.0f, 90.0f, 0.0f), S_OK);
    ASSERT_EQ(filter->CloseDocument(), S_OK);

    HRESULT read = E_FAIL;
    const std::vector<std::string> calls = ReadBack(exporttest::Contents(stream), &read);
    EXPECT_EQ(read, S_OK);
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0], "DrawLine 101 0 0 10 5 | 0x00FF0000 0");
    EXPECT_EQ(calls[1], "DrawPolyline 101 3 0,0 9,0 9,9 | 0x00FF0000 2");
    EXPECT_EQ(calls[2], "SetFillColor 101 0x0000FF00");
    EXPECT_EQ(calls[3], "DrawPolygon 101 4 0,0 9,0 9,9 0,0 | 0x0000FF00 2");
    EXPECT_EQ(calls[4], "DrawLine 101 -4 7 -4 7 | 0x0000FF00 2");
    EXPECT_EQ(calls[5], "DrawPolyline 101 5 1,2 3,2 3,4 1,4 1,2 | 0x0000FF00 2");
    std::size_t polylines = 0, polygons = 0;
    for (const std::string& c : calls) {
        polylines += c.rfind("DrawPolyline", 0) == 0;
        polygons += c.rfind("DrawPolygon", 0) == 0;
    }
    EXPECT_EQ(polylines, 3u); // triangle, rectangle, arc
    EXPECT_EQ(polygons, 2u);  // filled triangle, filled circle
}

TEST_F(VectorSinkTest, LongPolygonsReadBackAsElementsOfAtMost101Vertices) {
    StartSink();
    std::vector<LONG> points;
    for (LONG i = 0; i < 250; ++i) {
        points.push_back(i);
        points.push_back(i % 7);
    }
    EXPECT_EQ(sink->AppendPolygon(250, points.data(), FALSE), S_OK);
    EXPECT_EQ(sink->AppendPolygon(250, points.data(), TRUE), S_OK);
    ASSERT_EQ(filter->CloseDocument(), S_OK);
    HRESULT read = E_FAIL;
    const std::vector<std::string> calls = ReadBack(exporttest::Contents(stream), &read);
    EXPECT_EQ(read, S_OK);
    std::vector<std::string> shapes;
    for (const std::string& c : calls)
        if (c.rfind("Draw", 0) == 0) {
            const std::size_t count = c.find(' ', c.find(' ') + 1) + 1;
            shapes.push_back(c.substr(0, c.find(' ', count)));
        }
    EXPECT_EQ(shapes, (std::vector<std::string>{"DrawPolyline 101 101", "DrawPolyline 101 101",
                                                "DrawPolyline 101 50", "DrawPolygon 101 101",
                                                "DrawPolygon 101 101", "DrawPolygon 101 51"}));
}
