// Written files read back through the reader: every primitive with its symbology.
#include <algorithm>

#include "dgn/dgn_api.h"
#include "recording_callback.h"
#include "vector_sink_fixture.h"

namespace {

// Every call of the reader on the written file.
std::vector<std::string> ReadBackCalls(const exporttest::Bytes& bytes, HRESULT* read) {
    // The parser is given the address of this object, so it is declared first and stays alive
    // until after DgnDestroyParser.
    dgntest::RecordingCallback cb;
    std::uint32_t parser = 0;
    EXPECT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    const DgnHandle file = cb.AddFile(bytes);
    EXPECT_EQ(DgnOpenDesign(parser, file), 0);
    // Puts the file back to its first byte, so that the read starts at the beginning wherever the
    // open left the position.
    cb.FileOf(file).pos = 0;
    *read = DgnReadDesign(parser, file, nullptr);
    // Checked in this helper so that both ReadBack and the tests that use the raw calls get the
    // check on every file they read.
    EXPECT_TRUE(cb.BracketErrors().empty());
    DgnDestroyParser(parser);
    return cb.Calls();
}

// Each primitive the reader draws, with the line colour and style in force for it
// ("DrawLine 101 0 0 10 5 | 0x00FF0000 0"); a fill colour is a line of its own.
std::vector<std::string> ReadBack(const exporttest::Bytes& bytes, HRESULT* read) {
    // The reader's calls are walked in order while the latest line colour and style are kept. A
    // draw call is stored with the values of that moment, so a later change of state does not
    // alter it.
    std::vector<std::string> drawn;
    std::string color, style;
    // Takes the last word of a call, such as "0x00FF0000" from "SetLineColor 101 0x00FF0000".
    // Without a space, rfind gives npos, and npos + 1 wraps to 0, which returns the whole call.
    auto tail = [](const std::string& call) { return call.substr(call.rfind(' ') + 1); };
    for (const std::string& call : ReadBackCalls(bytes, read)) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (call.rfind("SetLineColor", 0) == 0) color = tail(call);
        if (call.rfind("SetLineStyle", 0) == 0) style = tail(call);
        // Kept as an entry in its own place, so a test can check that the fill colour is set
        // before the area it fills.
        if (call.rfind("SetFillColor", 0) == 0) drawn.push_back(call);
        // The prefix takes in DrawLine, DrawPolyline, DrawPolygon and DrawPolyPolygon alike.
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
    // Left open on purpose: unfilled it reads back with its 3 points, filled it comes back with a
    // fourth that repeats 0,0.
    const LONG triangle[6] = {0, 0, 9, 0, 9, 9};
    EXPECT_EQ(sink->AppendPolygon(3, triangle, FALSE), S_OK);
    EXPECT_EQ(sink->AppendDrawColor1(0, 255, 0), S_OK); // index 2
    // No fill colour has been set on the sink, so the fill is expected in the draw colour,
    // 0x0000FF00.
    EXPECT_EQ(sink->AppendPolygon(3, triangle, TRUE), S_OK);
    // A point has no element of its own here; it reads back as a line from -4,7 to the same place.
    EXPECT_EQ(sink->AppendPoint(-4, 7), S_OK);
    EXPECT_EQ(sink->AppendRectangle(1, 2, 3, 4, FALSE), S_OK);
    EXPECT_EQ(sink->AppendCircle(100, 100, 50, TRUE), S_OK);
    EXPECT_EQ(sink->AppendArc3(0, 0, 60, 60, 0.0f, 90.0f, 0.0f), S_OK);
    // The document is closed before its bytes are taken, so anything the close writes is part of
    // what is read back.
    ASSERT_EQ(filter->CloseDocument(), S_OK);

    // Starts as a failure, so a result that was not filled in cannot pass for S_OK.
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
    // The comparison adds 0 or 1. The two prefixes part after "DrawPoly", so no call counts twice,
    // and a DrawPolyPolygon would count in neither.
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
    // x grows by one per point, so all 250 points differ and the last does not close the polygon.
    for (LONG i = 0; i < 250; ++i) {
        points.push_back(i);
        points.push_back(i % 7);
    }
    // Neighbouring pieces share a vertex so that the line has no gap: 101 + 100 new + 49 new = 250
    // points, which gives elements of 101, 101 and 50 vertices.
    EXPECT_EQ(sink->AppendPolygon(250, points.data(), FALSE), S_OK);
    EXPECT_EQ(sink->AppendPolygon(250, points.data(), TRUE), S_OK);
    ASSERT_EQ(filter->CloseDocument(), S_OK);
    HRESULT read = E_FAIL;
    const std::vector<std::string> calls = ReadBack(exporttest::Contents(stream), &read);
    EXPECT_EQ(read, S_OK);
    std::vector<std::string> shapes;
    for (const std::string& c : calls)
        if (c.rfind("Draw", 0) == 0) {
            // Skips two spaces to reach the vertex count, then cuts after it. In "DrawPolygon 101
            // 252 0,0" the spaces are at 11 and 15, the count starts at 16 and the cut is at 19,
            // leaving "DrawPolygon 101 252".
            const std::size_t count = c.find(' ', c.find(' ') + 1) + 1;
            shapes.push_back(c.substr(0, c.find(' ', count)));
        }
    EXPECT_EQ(shapes, (std::vector<std::string>{"DrawPolyline 101 101", "DrawPolyline 101 101",
                                                "DrawPolyline 101 50",
                                                // One area: 250 points, closed by the
                                                // writer and once more by the reader.
                                                "DrawPolygon 101 252"}));
}

TEST_F(VectorSinkTest, EveryLayerReadsBackOnItsOwnLayer) {
    StartSink();
    // Layers 0 to 62 keep their number. Those outside are moved to the nearer end: 70 comes back
    // as 62 and -3 as 0.
    const LONG layers[] = {0, 1, 2, 62, 70, -3};
    for (LONG layer : layers) {
        EXPECT_EQ(sink->AppendLayer(layer), S_OK);
        // The asked layer is also the x coordinate, so the drawn line still tells which request it
        // came from after the layer was limited.
        EXPECT_EQ(sink->AppendPoint(layer, 0), S_OK);
    }
    ASSERT_EQ(filter->CloseDocument(), S_OK);
    HRESULT read = E_FAIL;
    // Each line with the layer (level - 1) the reader sets for it.
    std::vector<std::string> got;
    std::string layer;
    // Uses the raw calls because ReadBack drops SetLevel.
    for (const std::string& c : ReadBackCalls(exporttest::Contents(stream), &read)) {
        if (c.rfind("SetLevel", 0) == 0) layer = c;
        if (c.rfind("DrawLine", 0) == 0) got.push_back(layer + " | " + c);
    }
    EXPECT_EQ(read, S_OK);
    EXPECT_EQ(got, (std::vector<std::string>{"SetLevel 101 0 | DrawLine 101 0 0 0 0",
                                             "SetLevel 101 1 | DrawLine 101 1 0 1 0",
                                             "SetLevel 101 2 | DrawLine 101 2 0 2 0",
                                             "SetLevel 101 62 | DrawLine 101 62 0 62 0",
                                             "SetLevel 101 62 | DrawLine 101 70 0 70 0",
                                             "SetLevel 101 0 | DrawLine 101 -3 0 -3 0"}));
}

TEST_F(VectorSinkTest, AFilledPolyPolygonReadsBackAsOneAreaWithItsHoles) {
    StartSink();
    EXPECT_EQ(sink->AppendLayer(4), S_OK);
    EXPECT_EQ(sink->AppendDrawColor2(3), S_OK);
    // The counts add up to 10 points, so the array holds 20 numbers. All three rings are left open
    // and come back with their first point repeated.
    const LONG counts[3] = {4, 3, 3};
    const LONG points[20] = {0,  0,  40, 0,  40, 40, 0,  40, 10, 10,
                             20, 10, 20, 20, 25, 25, 30, 25, 30, 30};
    EXPECT_EQ(sink->AppendPolyPolygon(3, counts, 10, points, TRUE), S_OK);
    // After the cell, an element of its own draws on its own again.
    EXPECT_EQ(sink->AppendLine(0, 0, 5, 5), S_OK);
    ASSERT_EQ(filter->CloseDocument(), S_OK);
    HRESULT read = E_FAIL;
    const std::vector<std::string> calls = ReadBack(exporttest::Contents(stream), &read);
    EXPECT_EQ(read, S_OK);
    // The fill colour is set once, for the whole area, and the three rings arrive in a single draw
    // call in the order they were given.
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "SetFillColor 101 0x000000FF",
                  "DrawPolyPolygon 101 3 [0,0 40,0 40,40 0,40 0,0] [10,10 20,10 20,20 10,10] "
                  "[25,25 30,25 30,30 25,25] | 0x000000FF 0",
                  "DrawLine 101 0 0 5 5 | 0x000000FF 0"}));
}

TEST_F(VectorSinkTest, LongRingsOfAPolyPolygonReadBackAsRingsOfTheArea) {
    StartSink();
    std::vector<LONG> counts = {150, 130, 3}, points;
    for (int i = 0; i < 150; ++i) { // outer: a saw along y = 0 .. 10, closed by the writer
        points.push_back(i * 100);
        // The first and last points share y = -1000 but not x (0 and 14900), so this ring is open
        // and gains a vertex: 150 become 151.
        points.push_back(i == 0 || i == 149 ? -1000 : i % 2);
    }
    for (int i = 0; i < 130; ++i) { // a hole that already ends on its first point
        points.push_back(i == 129 ? 200 : 200 + i * 50);
        // Point 0 is (200, -500) and point 129 is the same, so the ring is already closed and
        // keeps its 130 vertices.
        points.push_back(i == 129 ? -500 : -500 - (i % 3));
    }
    points.insert(points.end(), {100, -100, 150, -100, 150, -150});
    EXPECT_EQ(sink->AppendPolyPolygon(3, counts.data(), 0, points.data(), TRUE), S_OK);
    ASSERT_EQ(filter->CloseDocument(), S_OK);
    HRESULT read = E_FAIL;
    std::vector<std::string> areas;
    // Drops the SetFillColor entry, so that what is left is the number of areas drawn.
    for (const std::string& c : ReadBack(exporttest::Contents(stream), &read))
        if (c.rfind("Draw", 0) == 0) areas.push_back(c);
    EXPECT_EQ(read, S_OK);
    ASSERT_EQ(areas.size(), 1u);
    // Three rings: 151 points (closed by the writer), 130, and 4 (the shape's closing).
    EXPECT_EQ(areas[0].rfind("DrawPolyPolygon 101 3 [0,-1000 100,1 ", 0), 0u) << areas[0];
    std::vector<std::size_t> sizes;
    // Each pass takes the text between one pair of brackets. Vertices are parted by single spaces,
    // so a ring has one vertex more than it has spaces.
    for (std::size_t at = areas[0].find('['); at != std::string::npos;
         at = areas[0].find('[', at + 1)) {
        const std::size_t end = areas[0].find(']', at);
        const std::string ring = areas[0].substr(at + 1, end - at - 1);
        sizes.push_back(static_cast<std::size_t>(std::count(ring.begin(), ring.end(), ' ')) + 1);
        // The first and last words of a ring are its end vertices; equal text means that the ring
        // is closed.
        EXPECT_EQ(ring.substr(0, ring.find(' ')), ring.substr(ring.rfind(' ') + 1)) << ring;
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{151, 130, 4}));
}
