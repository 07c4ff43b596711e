// The integer vector sink: each primitive through a memory stream, the drawing state,
// the Y flip, refused counts and failing writes.
#include <cmath>
#include <limits>

#include "vector_sink_fixture.h"

using exporttest::WordAt;

TEST_F(VectorSinkTest, LineAndPointWithAndWithoutTheFlip) {
    struct Case {
        bool flip;
        // With the flip on, y becomes the maximum minus y, cut toward zero: 100 - 7 = 93. With the
        // flip off the maximum has no effect, as the last row shows.
        double yMaximum;
        Points want;
    };
    const Case cases[] = {
        {true, 100, {{0, 100}, {10, 100}, {5, 93}, {5, 93}}},
        {true, 0, {{0, 0}, {10, 0}, {5, -7}, {5, -7}}},
        {true, 0.5, {{0, 0}, {10, 0}, {5, -6}, {5, -6}}}, // trunc(0.5 - 7) = -6
        {false, 100, {{0, 0}, {10, 0}, {5, 7}, {5, 7}}},
    };
    for (const Case& c : cases) {
        StartSink(c.flip, c.yMaximum);
        EXPECT_EQ(sink->AppendLine(0, 0, 10, 0), S_OK);
        // A point is written as a line whose two ends are equal, which is why the last two
        // expected pairs in a row are the same.
        EXPECT_EQ(sink->AppendPoint(5, 7), S_OK);
        const auto written = Written();
        ASSERT_EQ(written.size(), 2u);
        Points got = written[0].points;
        got.insert(got.end(), written[1].points.begin(), written[1].points.end());
        EXPECT_EQ(got, c.want) << c.flip << " " << c.yMaximum;
        EXPECT_EQ(written[0].type, 3);
        // 18 header words make 36 bytes, and two points of two 32-bit coordinates add 16.
        EXPECT_EQ(written[0].bytes, 52u);
        // StartSink begins a document, so each row needs a new fixture. The SetUp after the last
        // row leaves one for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(VectorSinkTest, ADocumentLevelStructureDoesNotPrimeAContainersSinks) {
    Start();
    // Set on the document's structure only. If the container took it over, the first point would
    // come out at y = 95 and not -5.
    ASSERT_EQ(structure->PutAttribute(CComBSTR(u"CropMaxY"), CComVariant(100.0)), S_OK);
    CComPtr<IUnknown> object;
    ASSERT_EQ(structure->CreateObject(VN_CONTAINER, CComVariant(0), nullptr, &object), S_OK);
    CComPtr<IVnSaveStructure> container;
    ASSERT_EQ(object->QueryInterface(IID_IVnSaveStructure, reinterpret_cast<void**>(&container)),
              S_OK);
    CComPtr<IVnSaveVectorData> inner = VectorSink(container);
    EXPECT_EQ(inner->AppendPoint(1, 5), S_OK); // flip on, Y maximum 0
    // Put on the container itself, the value reaches the sink created next: 50 - 5 = 45.
    ASSERT_EQ(container->PutAttribute(CComBSTR(u"CropMaxY"), CComVariant(50.0)), S_OK);
    CComPtr<IVnSaveVectorData> second = VectorSink(container);
    EXPECT_EQ(second->AppendPoint(1, 5), S_OK);
    const auto written = Written();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].points[0], std::make_pair(1, -5));
    EXPECT_EQ(written[1].points[0], std::make_pair(1, 45));
}

TEST_F(VectorSinkTest, DrawingStateInTheHeaderWords) {
    StartSink();
    struct Case {
        const char* name;
        // Changes the state of the one shared sink. State carries over from row to row: level 3,
        // set by "layer 2", stays in word 0 through all later rows.
        std::function<void(IVnSaveVectorData*)> set;
        // The low byte of word 0 is the level, the layer plus one held within 1 to 63, so layer 1
        // gives 0x0302 and layer 64 gives 0x033F. The high byte of word 17 is the colour index,
        // cut to 8 bits (0x1256 gives 0x56), and its low bits are the design's line style. Host
        // styles are translated, not copied: 1 becomes 2, 2 becomes 1, 3 becomes 4, 4 becomes 6,
        // and the others tried become 0.
        std::uint16_t word0, word17;
    };
    const Case cases[] = {
        // A sink starts on level 1, the level of the host's first layer.
        {"construction state", [](IVnSaveVectorData*) {}, 0x0301, 0x0000},
        {"layer 0", [](IVnSaveVectorData* s) { s->AppendLayer(0); }, 0x0301, 0x0000},
        {"layer 1", [](IVnSaveVectorData* s) { s->AppendLayer(1); }, 0x0302, 0x0000},
        {"layer 62", [](IVnSaveVectorData* s) { s->AppendLayer(62); }, 0x033F, 0x0000},
        {"layer 63", [](IVnSaveVectorData* s) { s->AppendLayer(63); }, 0x033F, 0x0000},
        {"layer 64", [](IVnSaveVectorData* s) { s->AppendLayer(64); }, 0x033F, 0x0000},
        {"layer -1", [](IVnSaveVectorData* s) { s->AppendLayer(-1); }, 0x0301, 0x0000},
        {"layer 2", [](IVnSaveVectorData* s) { s->AppendLayer(2); }, 0x0303, 0x0000},
        {"colour 0x1256", [](IVnSaveVectorData* s) { s->AppendDrawColor2(0x1256); }, 0x0303,
         0x5600},
        // A fill colour is that of filled elements' fill linkages, not the line colour.
        {"fill colour 7", [](IVnSaveVectorData* s) { s->AppendFillColor2(7); }, 0x0303, 0x5600},
        {"near red", [](IVnSaveVectorData* s) { s->AppendDrawColor1(0x1F0, 3, 0); }, 0x0303,
         0x1300}, // (240, 3, 0): entry 19 is (240, 0, 0)
        {"fill near blue", [](IVnSaveVectorData* s) { s->AppendFillColor1(0, 0, 250); }, 0x0303,
         0x1300},
        {"near blue", [](IVnSaveVectorData* s) { s->AppendDrawColor1(0, 0, 250); }, 0x0303,
         0x0100},
        {"style 1", [](IVnSaveVectorData* s) { s->AppendLineStyle(1); }, 0x0303, 0x0102},
        {"style 2", [](IVnSaveVectorData* s) { s->AppendLineStyle(2); }, 0x0303, 0x0101},
        {"style 3", [](IVnSaveVectorData* s) { s->AppendLineStyle(3); }, 0x0303, 0x0104},
        {"style 4", [](IVnSaveVectorData* s) { s->AppendLineStyle(4); }, 0x0303, 0x0106},
        {"style 5", [](IVnSaveVectorData* s) { s->AppendLineStyle(5); }, 0x0303, 0x0100},
        {"style -1", [](IVnSaveVectorData* s) { s->AppendLineStyle(-1); }, 0x0303, 0x0100},
        {"stipple",
         [](IVnSaveVectorData* s) {
             // Sets a style other than 0 first, or the return to style 0 caused by the stipple
             // would not show.
             s->AppendLineStyle(1);
             s->AppendLineStipple(2, 0xF0F0);
         },
         0x0303, 0x0100},
        {"ignored calls",
         [](IVnSaveVectorData* s) {
             // These calls are made after the stipple row, and the expected words are the ones
             // that row left.
             s->AppendLineWeight(9);
             s->AppendLineWidth(9);
             s->AppendPen(4);
             s->AppendDrawColor3();
         },
         0x0303, 0x0100},
    };
    for (const Case& c : cases) {
        c.set(sink);
        // State shows up in the file only through an element, so a line is written after each
        // change and its header is read.
        EXPECT_EQ(sink->AppendLine(0, 0, 1, 1), S_OK);
        // Takes in the lines of earlier rows as well; the last element is the one for this row.
        const auto written = Written();
        ASSERT_FALSE(written.empty());
        const exporttest::Bytes b = AfterSeed();
        EXPECT_EQ(WordAt(b, written.back().offset, 0), c.word0) << c.name;
        EXPECT_EQ(WordAt(b, written.back().offset, 17), c.word17) << c.name;
        // The same in every row: none of the state calls here reaches this word.
        EXPECT_EQ(WordAt(b, written.back().offset, 16), 0x0600) << c.name;
    }
}

TEST_F(VectorSinkTest, RectangleCircleAndEllipse) {
    StartSink();
    EXPECT_EQ(sink->AppendRectangle(1, 2, 3, 4, TRUE), S_OK);
    EXPECT_EQ(sink->AppendCircle(0, 0, 100, FALSE), S_OK);
    EXPECT_EQ(sink->AppendCircle(0, 0, 100, TRUE), S_OK);
    EXPECT_EQ(sink->AppendEllipse(0, 0, 100, 50, 90.0f, FALSE), S_OK);
    EXPECT_EQ(sink->AppendEllipse(10, 20, 100, 50, 0.0f, FALSE), S_OK);
    const auto written = Written();
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[0].type, 6);
    // Four corners and the return to the first make five points. The filled shape then adds its
    // closing point without asking whether the ring is closed already, hence six.
    EXPECT_EQ(written[0].points, (Points{{1, 2}, {3, 2}, {3, 4}, {1, 4}, {1, 2}, {1, 2}}));
    EXPECT_EQ(written[1].type, 4);
    // A full turn is 60 steps of 6 degrees, with both ends written. Index 15 is therefore 90
    // degrees, 30 is 180 and 60 is the start again.
    ASSERT_EQ(written[1].points.size(), 61u);
    EXPECT_EQ(written[1].points[0], std::make_pair(100, 0));
    EXPECT_EQ(written[1].points[15], std::make_pair(0, 100));
    EXPECT_EQ(written[1].points[30], std::make_pair(-100, 0));
    // The end must equal the start exactly; a difference of one unit from truncation would leave
    // the circle open.
    EXPECT_EQ(written[1].points[60], written[1].points[0]);
    EXPECT_EQ(written[2].type, 6);
    // The 61 stroked points plus the closing point of a filled shape.
    ASSERT_EQ(written[2].points.size(), 62u);
    EXPECT_EQ(written[2].points[61], written[2].points[60]);
    ASSERT_EQ(written[3].points.size(), 61u);
    // The rotation turns the long axis: the starting point (100, 0) moves by 90 degrees to (0,
    // 100).
    EXPECT_EQ(written[3].points[0], std::make_pair(0, 100));
    EXPECT_EQ(written[4].points[0], std::make_pair(110, 20));
    // Truncated toward zero: 10 + 50 cos(90 degrees by 15 steps) lies just below 10.
    EXPECT_EQ(written[4].points[15], std::make_pair(9, 70));
}

TEST_F(VectorSinkTest, FlippedCircleIsWrittenAroundTheFlippedCentre) {
    StartSink(true, 100);
    EXPECT_EQ(sink->AppendCircle(50, 20, 10, FALSE), S_OK);
    const auto written = Written();
    ASSERT_EQ(written.size(), 1u);
    // The centre's y goes from 20 to 100 - 20 = 80, while the radius of 10 is unchanged.
    EXPECT_EQ(written[0].points[0], std::make_pair(60, 80));
    // The sweep is mirrored along with the centre: a quarter turn on, the host's y of 30 is
    // written as 100 - 30 = 70. Three quarters on, 10 becomes 90.
    EXPECT_EQ(written[0].points[15], std::make_pair(49, 70));
    EXPECT_EQ(written[0].points[45].second, 90);
}

TEST_F(VectorSinkTest, ArcPointCounts) {
    StartSink();
    struct Case {
        float start, span, rotation;
        // Points lie 6 degrees apart, with the end point added: a span of 90 makes 15 steps and 16
        // points, while 3 and 5.9 are shorter than a step and leave just the two ends. A span of 0
        // counts as a full turn, and a negative one runs the other way.
        std::size_t points;
        std::pair<int, int> first, second, last;
    };
    // The end point lies at start + span in single precision, just past the exact angle, so
    // its coordinates truncate one unit short.
    const Case cases[] = {
        {0, 0, 0, 61, {1000, 0}, {994, 104}, {999, 0}},
        {0, 360, 0, 61, {1000, 0}, {994, 104}, {999, 0}},
        {0, 3, 0, 2, {1000, 0}, {998, 52}, {998, 52}},
        {0, -90, 0, 16, {1000, 0}, {994, -104}, {0, -999}},
        {0, 5.9f, 0, 2, {1000, 0}, {994, 102}, {994, 102}},
        {0, 1e30f, 0, 61, {1000, 0}, {994, 104}, {999, 0}}, // beyond a turn: one turn
        {0, 90, 90, 16, {0, 1000}, {-104, 994}, {-999, 0}}, // the end point turns too
    };
    for (const Case& c : cases) {
        // The radius of 1000 is large enough for small angles to show in whole units: 6 degrees
        // gives (994, 104) and 3 degrees gives (998, 52).
        EXPECT_EQ(sink->AppendArc3(0, 0, 1000, 1000, c.start, c.span, c.rotation), S_OK);
        const auto written = Written();
        ASSERT_FALSE(written.empty());
        const auto& arc = written.back();
        EXPECT_EQ(arc.type, 4) << c.span;
        ASSERT_EQ(arc.points.size(), c.points) << c.span;
        EXPECT_EQ(arc.points[0], c.first) << c.span;
        EXPECT_EQ(arc.points[1], c.second) << c.span;
        EXPECT_EQ(arc.points.back(), c.last) << c.span;
    }
    // The arcs above have already been written, so the refusals are checked against this size and
    // not against zero.
    const std::size_t before = AfterSeed().size();
    EXPECT_EQ(sink->AppendArc3(0, 0, 10, 10, 0, std::numeric_limits<float>::quiet_NaN(), 0),
              E_INVALIDARG);
    // Unlike the finite 1e30, which is cut to one turn, an infinite span is refused.
    EXPECT_EQ(sink->AppendArc3(0, 0, 10, 10, 0, std::numeric_limits<float>::infinity(), 0),
              E_INVALIDARG);
    EXPECT_EQ(AfterSeed().size(), before);
}

TEST_F(VectorSinkTest, CoordinatesThatDoNotFitAfterTheFlipAreRefusedAndNothingIsWritten) {
    // With this maximum, a flipped y is about 1e300, far outside 32 bits, even for the smallest
    // coordinates in the table.
    StartSink(true, 1e300);
    const LONG triangle[6] = {0, 0, 9, 0, 9, 9};
    const LONG rings[2] = {3, 3};
    const LONG ringPoints[12] = {0, 0, 9, 0, 9, 9, 1, 1, 2, 1, 2, 2};
    struct Case {
        const char* name;
        // The call is kept as a function so that the table can be built first and the sink is used
        // only in the loop.
        std::function<HRESULT()> call;
    };
    const Case flipped[] = {
        {"point", [&] { return sink->AppendPoint(1, 1); }},
        {"line", [&] { return sink->AppendLine(0, 0, 1, 1); }},
        {"polygon", [&] { return sink->AppendPolygon(3, triangle, TRUE); }},
        {"rectangle", [&] { return sink->AppendRectangle(0, 0, 1, 1, FALSE); }},
        {"poly-polygon", [&] { return sink->AppendPolyPolygon(2, rings, 6, ringPoints, TRUE); }},
    };
    for (const Case& c : flipped)
        EXPECT_EQ(c.call(), E_INVALIDARG) << c.name;
    // For shapes of several points this also shows that coordinates are checked before output
    // starts; otherwise part of an element or cell would be in the stream.
    EXPECT_EQ(AfterSeed().size(), 0u);
    // The second half needs a sink without the flip, so that its refusals come from the stroked
    // points themselves.
    TearDown();
    SetUp();

    // Stroked points beyond the plane, or not finite.
    StartSink();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The centres and radii fit in 32 bits, but their sums do not: INT32_MAX + INT32_MAX for the
    // circle, and INT32_MIN - 10 for the lowest point of the ellipse.
    const Case stroked[] = {
        {"circle", [&] { return sink->AppendCircle(INT32_MAX, 0, INT32_MAX, FALSE); }},
        {"ellipse", [&] { return sink->AppendEllipse(0, INT32_MIN, 10, 10, 0.0f, TRUE); }},
        {"ellipse NaN rotation", [&] { return sink->AppendEllipse(0, 0, 10, 10, nan, TRUE); }},
        {"arc NaN start", [&] { return sink->AppendArc3(0, 0, 10, 10, nan, 90, 0); }},
        {"arc NaN rotation", [&] { return sink->AppendArc3(0, 0, 10, 10, 0, 90, nan); }},
    };
    for (const Case& c : stroked)
        EXPECT_EQ(c.call(), E_INVALIDARG) << c.name;
    EXPECT_EQ(AfterSeed().size(), 0u);

    // The edges of the plane themselves are written.
    EXPECT_EQ(sink->AppendLine(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN), S_OK);
    EXPECT_EQ(Written().size(), 1u);
}

TEST_F(VectorSinkTest, CountsAreRefusedBeforeAnyPointIsRead) {
    StartSink();
    // Holds a single point, so a call that trusted one of the larger counts would read past its
    // end.
    const LONG one[2] = {1, 1};
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT want;
    };
    // The sum is 3, which matches the total passed with it, so the negative count has to be found
    // ring by ring.
    const LONG negativeRing[3] = {2, -1, 2};
    // Together 4,294,967,294, which a signed 32-bit sum cannot hold. It would wrap to -2, so the
    // sum needs a wider type or a check before adding.
    const LONG hugeRings[2] = {0x7FFFFFFF, 0x7FFFFFFF};
    // No ring has any points, so a null point array is accepted, just as it is for a polygon with
    // count 0.
    const LONG emptyRings[2] = {0, 0};
    const LONG twoRings[2] = {2, 2};
    const Case cases[] = {
        {"negative count", [&] { return sink->AppendPolygon(-1, one, FALSE); }, E_INVALIDARG},
        {"huge count", [&] { return sink->AppendPolygon(0x7FFFFFFF, one, TRUE); }, E_INVALIDARG},
        {"no points", [&] { return sink->AppendPolygon(3, nullptr, FALSE); }, E_POINTER},
        {"empty", [&] { return sink->AppendPolygon(0, nullptr, TRUE); }, S_OK},
        {"negative rings", [&] { return sink->AppendPolyPolygon(-2, negativeRing, 0, one, 0); },
         E_INVALIDARG},
        {"no ring counts", [&] { return sink->AppendPolyPolygon(2, nullptr, 0, one, 0); },
         E_POINTER},
        {"a negative ring", [&] { return sink->AppendPolyPolygon(3, negativeRing, 3, one, 0); },
         E_INVALIDARG},
        {"ring sum too large", [&] { return sink->AppendPolyPolygon(2, hugeRings, 0, one, 0); },
         E_INVALIDARG},
        {"rings without points",
         [&] { return sink->AppendPolyPolygon(2, twoRings, 4, nullptr, 0); }, E_POINTER},
        {"no rings", [&] { return sink->AppendPolyPolygon(0, nullptr, 0, nullptr, 1); }, S_OK},
        {"empty rings", [&] { return sink->AppendPolyPolygon(2, emptyRings, 0, nullptr, 1); },
         S_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.want) << c.name;
    // Covers the accepted rows too: empty input succeeds without producing an element.
    EXPECT_EQ(AfterSeed().size(), 0u);
}

TEST_F(VectorSinkTest, PolyPolygons) {
    StartSink();
    using Kinds = std::vector<std::pair<int, std::size_t>>; // type, vertices per element
    std::vector<LONG> big;                                  // 120 points on a large square
    // Runs from (0, 0) to (5900, 0), then from (6000, 0) up to (6000, 5900). The ring is open, so
    // closing it gives 121 vertices, which split into 101 and 21 with one vertex shared.
    for (LONG i = 0; i < 120; ++i) {
        big.push_back(i < 60 ? i * 100 : 6000);
        big.push_back(i < 60 ? 0 : (i - 60) * 100);
    }
    struct Case {
        const char* name;
        std::vector<LONG> counts;
        std::vector<LONG> points;
        BOOL filled;
        Kinds want;
    };
    // Four open points, so the square is written as a shape of five vertices; the hole below it
    // goes from three to four in the same way.
    const std::vector<LONG> square = {0, 0, 40, 0, 40, 40, 0, 40};
    const std::vector<LONG> hole = {10, 10, 20, 10, 20, 20};
    auto join = [](std::vector<std::vector<LONG>> parts) {
        std::vector<LONG> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // A cell is used only where holes must be tied to an outer ring. A ring of one point encloses
    // nothing, so it becomes a line placed after the cell, even when it was given between the
    // outer ring and a hole. A ring over 101 vertices becomes a type 14 element without vertices,
    // followed by its type 4 pieces. A ring with count 0 takes no points and writes nothing.
    const Case cases[] = {
        {"unfilled: each ring on its own",
         {4, 0, 3},
         join({square, hole}),
         FALSE,
         {{4, 4}, {4, 3}}},
        // A cell (type 2), the outer shape with its linkage, the hole shape.
        {"filled with a hole", {4, 3}, join({square, hole}), TRUE, {{2, 0}, {6, 5}, {6, 4}}},
        {"filled, one ring of area and a ring of one point",
         {4, 1},
         join({square, {7, 7}}),
         TRUE,
         {{6, 5}, {3, 2}}},
        {"filled with a ring of one point among the holes",
         {4, 1, 3},
         join({square, {7, 7}, hole}),
         TRUE,
         {{2, 0}, {6, 5}, {6, 4}, {3, 2}}},
        {"filled, a long outer ring as a complex shape",
         {120, 3},
         join({big, hole}),
         TRUE,
         {{2, 0}, {14, 0}, {4, 101}, {4, 21}, {6, 4}}},
        {"filled, a long hole",
         {4, 120},
         join({square, big}),
         TRUE,
         {{2, 0}, {6, 5}, {14, 0}, {4, 101}, {4, 21}}},
    };
    for (const Case& c : cases) {
        // Earlier rows stay in the stream, so the comparison starts at this index.
        const std::size_t before = Written().size();
        // The total is passed as 0, which does not match the counts, and the call still succeeds:
        // the ring counts decide how many points are used.
        EXPECT_EQ(sink->AppendPolyPolygon(static_cast<LONG>(c.counts.size()), c.counts.data(), 0,
                                          c.points.data(), c.filled),
                  S_OK)
            << c.name;
        const auto written = Written();
        Kinds got;
        for (std::size_t i = before; i < written.size(); ++i)
            got.push_back({written[i].type, written[i].points.size()});
        EXPECT_EQ(got, c.want) << c.name;
    }
}

TEST_F(VectorSinkTest, APolyPolygonBeyondOneCellIsRefusedWhole) {
    StartSink();
    // 200 rings of 100 points: each hole takes 423 words, more than a cell's 16-bit length.
    std::vector<LONG> counts(200, 100), points;
    // Rings start 1000 units apart and are 99 wide, so they do not overlap.
    for (int r = 0; r < 200; ++r)
        for (int i = 0; i < 100; ++i) {
            points.push_back(r * 1000 + i);
            points.push_back(i % 2);
        }
    // 100 points and the closing one take 404 words, and 19 more precede them. 200 such rings come
    // to 84,600 words, above the 65,535 that 16 bits can hold.
    EXPECT_EQ(sink->AppendPolyPolygon(200, counts.data(), 0, points.data(), TRUE), E_INVALIDARG);
    // The size has to be known before the cell header is written; otherwise a cell that cannot be
    // finished would stay in the stream.
    EXPECT_EQ(AfterSeed().size(), 0u);
    // 150 rings need about 63,450 words, which leaves room for the cell header and the fill
    // linkage.
    EXPECT_EQ(sink->AppendPolyPolygon(150, counts.data(), 0, points.data(), TRUE), S_OK);
    // Unfilled rings are separate elements, so the limit of a cell does not apply and all 200 are
    // accepted.
    EXPECT_EQ(sink->AppendPolyPolygon(200, counts.data(), 0, points.data(), FALSE), S_OK);
}

TEST_F(VectorSinkTest, AFailedWriteIsAnsweredAndNothingIsWrittenAfterIt) {
    StartSink();
    EXPECT_EQ(sink->AppendLine(0, 0, 1, 1), S_OK);
    vnplat::StreamControl(stream)->SetWriteFailure(STG_E_WRITEFAULT);
    EXPECT_EQ(sink->AppendCircle(0, 0, 5, TRUE), STG_E_WRITEFAULT);
    // The stream accepts writes again from here on, so the errors that follow come from the
    // failure that was remembered.
    vnplat::StreamControl(stream)->SetWriteFailure(S_OK);
    const LONG counts[2] = {2, 2};
    const LONG points[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    EXPECT_EQ(sink->AppendPolyPolygon(2, counts, 4, points, FALSE), STG_E_WRITEFAULT);
    EXPECT_EQ(sink->AppendPoint(1, 1), STG_E_WRITEFAULT);
    // Closing answers with the first error too, so a host that overlooks the results of single
    // calls still learns that the file is incomplete.
    EXPECT_EQ(filter->CloseDocument(), STG_E_WRITEFAULT);
    EXPECT_EQ(Written().size(), 1u);
    // Just the first line, 52 bytes: neither the failed circle nor the calls after it left
    // anything behind.
    EXPECT_EQ(AfterSeed().size(), 52u);
}

TEST_F(VectorSinkTest, AShortWriteBreaksTheElementAndTheDocument) {
    // Declared outside the block, so that it outlives every pointer to it and its reference count
    // can be read at the end.
    exporttest::LimitedStream limited;
    {
        CComPtr<IVnDataObject> object;
        ASSERT_EQ(vnhost::CreateDataObjectOnStream(&limited, u"x.dgn", &object), S_OK);
        CComPtr<IUnknown> save;
        ASSERT_EQ(filter->CreateDocument(object, nullptr, &save), S_OK);
        CComPtr<IVnSaveStructure> s;
        ASSERT_EQ(save->QueryInterface(IID_IVnSaveStructure, reinterpret_cast<void**>(&s)), S_OK);
        CComPtr<IVnSaveVectorData> v = VectorSink(s);
        // Set after CreateDocument, so the seed is written in full and the limit first meets the
        // 52 bytes of the line.
        limited.limit = 30;
        EXPECT_EQ(v->AppendLine(0, 0, 1, 1), STG_E_MEDIUMFULL);
        // The limit is lifted, yet the same error must come back: with part of an element in the
        // stream, anything written after it would be read from the wrong place.
        limited.limit = 0xFFFFFFFFu;
        EXPECT_EQ(v->AppendLine(0, 0, 1, 1), STG_E_MEDIUMFULL);
        EXPECT_EQ(filter->CloseDocument(), STG_E_MEDIUMFULL);
        // The seed takes 5616 bytes. The 30 bytes of the broken line stay, since they are not
        // taken back.
        EXPECT_EQ(limited.bytes.size(), 5616u + 30u);
        filter.Release(); // the sink still writes safely to the stream it shares
        EXPECT_EQ(v->AppendLine(0, 0, 1, 1), STG_E_MEDIUMFULL);
    }
    // Back to the one reference the stream had at first: the sink, the filter and the data object
    // have let go of theirs.
    EXPECT_EQ(limited.refs, 1u);
}

TEST_F(VectorSinkTest, IgnoredCallsAndTheInterfaceVersion) {
    StartSink();
    LONG version = 0;
    EXPECT_EQ(sink->GetInterfaceVersion(&version), S_OK);
    EXPECT_EQ(version, 188);
    // A missing output pointer is an error even here, while the drawing calls below succeed
    // without doing anything.
    EXPECT_EQ(sink->GetInterfaceVersion(nullptr), E_POINTER);
    const LONG points[4] = {0, 0, 5, 5};
    const BYTE bytes[4] = {};
    CComBSTR text(u"text");
    // From here on, calls that have no counterpart in the written file are answered with S_OK, so
    // a host can send a whole drawing without being stopped by its text, bitmaps or curves.
    EXPECT_EQ(sink->AppendRoundedRectangle(0, 0, 9, 9, 1, 1, TRUE), S_OK);
    EXPECT_EQ(sink->AppendArc1(0, 0, 1, 1, 2, 2), S_OK);
    EXPECT_EQ(sink->AppendArc2(0, 0, 1, 1, 2, 2), S_OK);
    EXPECT_EQ(sink->AppendBezier(2, points), S_OK);
    EXPECT_EQ(sink->StartClipRegion(2, points), S_OK);
    EXPECT_EQ(sink->AppendClipRegion(2, points), S_OK);
    EXPECT_EQ(sink->EndClipRegion(), S_OK);
    EXPECT_EQ(sink->AppendTextElement(0, 0, 9, 9, 0.0, 10, 0, text), S_OK);
    EXPECT_EQ(sink->AppendText(0, 0, text), S_OK);
    EXPECT_EQ(sink->AppendDib(0, 0, 1, 1, 4, bytes, 0), S_OK);
    EXPECT_EQ(sink->AppendLogFont(4, bytes), S_OK);
    EXPECT_EQ(sink->AppendSubBlock(text, text, 0, 0), S_OK);
    EXPECT_EQ(sink->AppendSubBlockAttribute(text, text), S_OK);
    EXPECT_EQ(sink->AppendSubBlockExtraData(text, 0, 0, 0, 0, 1, 1, 1), S_OK);
    EXPECT_EQ(sink->AppendSubBlockEnd(), S_OK);
    EXPECT_EQ(sink->DefineFillPattern(0, 2, 2, 4, bytes), S_OK);
    EXPECT_EQ(sink->AppendFillStyle(1, 1), S_OK);
    EXPECT_EQ(sink->AppendEntity(1, 2, 3), S_OK);
    EXPECT_EQ(sink->AppendMarkupObject(1), S_OK);
    EXPECT_EQ(sink->AppendLineDash(2, points), S_OK);
    EXPECT_EQ(sink->AppendLineAttributes(1), S_OK);
    EXPECT_EQ(sink->AppendDrawMode(1), S_OK);
    EXPECT_EQ(sink->AppendPolyFillMode(VN_WINDING), S_OK);
    EXPECT_EQ(sink->PutAttribute(text, CComVariant(1)), S_OK);
    EXPECT_EQ(sink->EndObject(), S_OK);
    // Checked once, after all the calls, so it also covers EndObject and PutAttribute.
    EXPECT_EQ(AfterSeed().size(), 0u);
    CComPtr<ISupportErrorInfo> info;
    ASSERT_EQ(sink->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IVnSaveVectorData), S_OK);
}
