// The compact store of vector blocks: every drawing call printed and read back as it was
// received, with the journal on and off, and across the store's chunks.
#include <vector>

#include "host_fixture.h"

namespace {

// The smart pointers hold a reference to the document and to both blocks, so the drawing stays
// readable for as long as the struct lives. A const Blocks can still be drawn into, since
// constness covers the pointers and not the objects behind them.
struct Blocks {
    CComPtr<IVnDocument> doc;
    CComPtr<IVnVectorBlock> block2D;
    CComPtr<IVnVectorBlock3D> block3D;
};

// Builds a document with one container node and hangs a 2-D block (1000) and a 3-D block (1001)
// under it. CreateChild hands back IDispatch, so each child is queried for the interface the tests
// draw through.
Blocks NewBlocks() {
    Blocks b;
    CComPtr<IDispatch> node, block2D, block3D;
    vnhost::CreateDocument(&b.doc);
    b.doc->CreateChild(Name(u"Default"), I4(VN_CONTAINER), VARIANT_TRUE, nullptr, &node);
    CComQIPtr<IVnNode> n(node);
    n->CreateChild(I4(1000), I2(VN_VECTOR_BLOCK), VARIANT_FALSE, nullptr, &block2D);
    n->CreateChild(I4(1001), I2(VN_VECTOR_BLOCK_3D), VARIANT_FALSE, nullptr, &block3D);
    b.block2D = CComQIPtr<IVnVectorBlock>(block2D);
    b.block3D = CComQIPtr<IVnVectorBlock3D>(block3D);
    return b;
}

// Every method of both blocks once, with the arrays that may come null or empty.
void CallEveryMethod(const Blocks& b) {
    // Three x, y pairs that end on both limits of a LONG. The lowest value is written as a
    // subtraction because 2147483648 does not fit a 32-bit LONG before the minus sign is applied.
    const LONG points[] = {-1, 2, 30, -40, 2147483647, -2147483647 - 1};
    // Points per ring; 2 + 1 must equal the point count of 3 passed along with it.
    const LONG rings[] = {2, 1};
    // Two x, y, z points. 1e300 is beyond the range of a float, and -0.0 has a sign that the
    // printed form must keep.
    const double points3D[] = {0.5, -1.25, 3, 1e300, -0.0, 7};
    // The quotes and the backslash have to come out escaped in the printed call, and the accented
    // letter has to pass through unchanged.
    CComBSTR text(u"A \"q\" \\ \u00e9");
    IVnVectorBlock* v = b.block2D;
    v->AppendDrawColor1(1, 2, 300);
    v->AppendDrawColor3();
    v->AppendFillColor1(-4, 5, 6);
    v->AppendFillColor3();
    v->AppendLayer(63);
    v->AppendPen(7);
    v->AppendLineStyle(4);
    v->AppendLineWeight(518);
    v->AppendLine(-10, 20, 30, -40);
    v->AppendEllipse(1, 2, 3, 4, 12.5f, VARIANT_TRUE);
    // 0.1f and 359.99f are expected back as 0.1 and 359.99, so angles must be printed as floats;
    // widened to double first, 0.1f would show its extra digits.
    v->AppendArc3(5, 6, 7, 8, 0.1f, 359.99f, -45.0f);
    v->AppendPolygon(3, points, VARIANT_FALSE);
    // A null array and an empty one are different input: this call prints null and the next one,
    // with a pointer but a count of 0, prints [].
    v->AppendPolygon(0, nullptr, VARIANT_TRUE);
    v->AppendPolygon(0, points, VARIANT_TRUE);
    v->AppendPolyPolygon(2, rings, 3, points, VARIANT_TRUE);
    v->AppendPolyPolygon(0, nullptr, 0, nullptr, VARIANT_FALSE);
    v->AppendTextElement(1, 2, 3, 4, 0.25, 40, 2, text);
    // A null string must stay null and not turn into an empty pair of quotes.
    v->AppendTextElement(0, 0, 0, 0, 0, 0, 0, nullptr);
    IVnVectorBlock3D* w = b.block3D;
    w->AppendLineStipple(1, 0xF0F0);
    w->AppendLayer(2);
    w->AppendDrawColor(255, 128, 0);
    w->AppendLine(0.5, 1, 2, 3, 4, 1e-300);
    w->AppendPolygon(9, 2, points3D, 0);
    w->AppendPolygon(10, 0, nullptr, 3);
}

// One line for each 2-D call, in the order CallEveryMethod makes them. The tests also index the
// calls by these positions (8 is the line, 14 the first poly-polygon, 16 the first text), so a
// call added in the middle shifts those numbers too. VARIANT_TRUE prints as -1.
const char* const kEveryCall2D[] = {
    "AppendDrawColor1(1, 2, 300)",
    "AppendDrawColor3()",
    "AppendFillColor1(-4, 5, 6)",
    "AppendFillColor3()",
    "AppendLayer(63)",
    "AppendPen(7)",
    "AppendLineStyle(4)",
    "AppendLineWeight(518)",
    "AppendLine(-10, 20, 30, -40)",
    "AppendEllipse(1, 2, 3, 4, 12.5, -1)",
    "AppendArc3(5, 6, 7, 8, 0.1, 359.99, -45)",
    "AppendPolygon(3, [-1, 2, 30, -40, 2147483647, -2147483648], 0)",
    "AppendPolygon(0, null, -1)",
    "AppendPolygon(0, [], -1)",
    "AppendPolyPolygon(2, [2, 1], 3, [-1, 2, 30, -40, 2147483647, -2147483648], -1)",
    "AppendPolyPolygon(0, null, 0, null, 0)",
    "AppendTextElement(1, 2, 3, 4, 0.25, 40, 2, \"A \\\"q\\\" \\\\ \u00e9\")",
    "AppendTextElement(0, 0, 0, 0, 0, 0, 0, null)",
};
// The same for the 3-D block, where position 4 is the polygon with points. The stipple 0xF0F0
// prints in decimal as 61680.
const char* const kEveryCall3D[] = {
    "AppendLineStipple(1, 61680)",
    "AppendLayer(2)",
    "AppendDrawColor(255, 128, 0)",
    "AppendLine(0.5, 1, 2, 3, 4, 1e-300)",
    "AppendPolygon(9, 2, [0.5, -1.25, 3, 1e+300, -0, 7], 0)",
    "AppendPolygon(10, 0, null, 3)",
};

// The journal's text of one call, without its object, interface and result.
std::string CallText(const vnhost::JournalEntry& e) {
    // The arguments are already text in the journal entry, so joining them with commas gives the
    // form that DrawingCall::Text() is compared with.
    std::string t = e.method + "(";
    for (std::size_t i = 0; i < e.args.size(); ++i)
        t += (i ? ", " : "") + e.args[i];
    return t + ")";
}

// Takes IUnknown so that one helper serves both kinds of block.
std::vector<std::string> Texts(IUnknown* block) {
    std::vector<std::string> out;
    for (const vnhost::DrawingCall& c : vnhost::DrawingCallsOf(block))
        out.push_back(c.Text());
    return out;
}

TEST_F(HostTest, EveryDrawingCallIsKeptAndPrintedAsTheJournalWroteIt) {
    const Blocks b = NewBlocks();
    // Cleared once the blocks exist, so that what is compared below can hold nothing but drawing
    // calls.
    vnhost::ClearJournal();
    CallEveryMethod(b);
    const std::vector<std::string> expected2D(std::begin(kEveryCall2D), std::end(kEveryCall2D));
    const std::vector<std::string> expected3D(std::begin(kEveryCall3D), std::end(kEveryCall3D));

    std::vector<std::string> journal;
    for (const vnhost::JournalEntry& e : vnhost::Journal())
        journal.push_back(CallText(e));
    // CallEveryMethod finishes the 2-D block before it starts on the 3-D one, so the journal is
    // the two lists end to end.
    std::vector<std::string> both = expected2D;
    both.insert(both.end(), expected3D.begin(), expected3D.end());
    EXPECT_EQ(journal, both);

    EXPECT_EQ(Texts(b.block2D), expected2D);
    EXPECT_EQ(Texts(b.block3D), expected3D);
    std::vector<std::string> primitives;
    for (const vnhost::Primitive& p : vnhost::Primitives(b.block2D))
        primitives.push_back(p.Text());
    EXPECT_EQ(primitives, expected2D);
    // A primitive's numbers are its arguments flattened in order, with arrays spelled out in
    // place: 9, 2, the six coordinates, then 0. Since -0.0 == 0.0, this comparison can't see a
    // lost sign; the text comparison above does.
    const std::vector<vnhost::Primitive>& drawing = vnhost::DrawingOf(b.block3D);
    ASSERT_EQ(drawing.size(), 6u);
    EXPECT_EQ(drawing[4].numbers, (std::vector<double>{9, 2, 0.5, -1.25, 3, 1e300, -0.0, 7, 0}));
    EXPECT_EQ(vnhost::DrawingOf(b.block2D)[14].numbers,
              (std::vector<double>{2, 2, 1, 3, -1, 2, 30, -40, 2147483647, -2147483648.0, -1}));
    // The string argument is not among the numbers, so seven values remain of eight arguments.
    EXPECT_EQ(vnhost::DrawingOf(b.block2D)[16].numbers,
              (std::vector<double>{1, 2, 3, 4, 0.25, 40, 2}));

    // The indent and the newline are part of the search, so a call followed by further text on its
    // line does not match. Order is not checked here.
    const std::string tree = vnhost::PrintTree(b.doc);
    for (const std::string& line : both)
        EXPECT_NE(tree.find("      " + line + "\n"), std::string::npos) << line;
    // With false, the tree gives a count per method in place of the calls. Repeated methods are
    // added up: the polygon with points, the null one and the empty one make 3 AppendPolygon.
    const std::string counts = vnhost::PrintTree(b.doc, false);
    EXPECT_NE(counts.find("      1 AppendDrawColor1, 1 AppendDrawColor3, 1 AppendFillColor1, "
                          "1 AppendFillColor3, 1 AppendLayer, 1 AppendPen, 1 AppendLineStyle, "
                          "1 AppendLineWeight, 1 AppendLine, 1 AppendEllipse, 1 AppendArc3, "
                          "3 AppendPolygon, 2 AppendPolyPolygon, 2 AppendTextElement\n"),
              std::string::npos)
        << counts;
    EXPECT_NE(counts.find("      1 AppendLineStipple, 1 AppendLayer, 1 AppendDrawColor, "
                          "1 AppendLine, 2 AppendPolygon\n"),
              std::string::npos)
        << counts;
}

TEST_F(HostTest, CallsAreReadBackAsNumbersWithoutText) {
    const Blocks b = NewBlocks();
    CallEveryMethod(b);
    // The fixed values (and a line's points) are read while the iterator stands on the call;
    // the arrays stay with the block.
    std::vector<vnhost::DrawingCall> calls;
    // Copying a DrawingCall copies its pointers, not the values behind them, so the fixed values
    // are saved here before the iterator moves on.
    std::vector<std::vector<LONG>> values;
    for (const vnhost::DrawingCall& c : vnhost::DrawingCallsOf(b.block2D)) {
        calls.push_back(c);
        values.emplace_back(c.values, c.values + c.valueCount);
        // A line's points are the same storage as its values, so they go stale along with them.
        // That is why the saved line is later checked through values[8] and not through
        // calls[8].points.
        if (c.method == vnhost::DrawMethod::kLine) {
            EXPECT_EQ(c.points, c.values);
        }
    }
    // An ASSERT, because the fixed indexes below would run past the vector if calls were missing.
    ASSERT_EQ(calls.size(), std::size(kEveryCall2D));
    EXPECT_EQ(calls[0].method, vnhost::DrawMethod::kDrawColor1);
    EXPECT_EQ(calls[0].valueCount, 3u);
    EXPECT_EQ(values[0][2], 300);
    EXPECT_EQ(calls[8].method, vnhost::DrawMethod::kLine);
    EXPECT_EQ(calls[8].pointCount, 2u);
    EXPECT_EQ(values[8][3], -40);
    EXPECT_EQ(calls[9].angles[0], 12.5f);
    EXPECT_EQ(calls[9].filled, VARIANT_TRUE);
    EXPECT_EQ(calls[10].angles[1], 359.99f);
    EXPECT_EQ(calls[11].pointCount, 3u);
    // The y of the third point, the lowest LONG.
    EXPECT_EQ(calls[11].points[5], -2147483647 - 1);
    EXPECT_EQ(calls[12].points, nullptr);
    EXPECT_NE(calls[13].points, nullptr);
    EXPECT_EQ(calls[14].ringCount, 2u);
    EXPECT_EQ(calls[14].ringCounts[0], 2);
    EXPECT_EQ(calls[14].pointCount, 3u);
    EXPECT_EQ(calls[16].rotation, 0.25);
    // Built from pointer and length, so the check does not depend on a terminator.
    EXPECT_EQ(std::u16string(calls[16].text, calls[16].textLength), u"A \"q\" \\ \u00e9");
    EXPECT_EQ(calls[17].text, nullptr);
    const auto calls3D = vnhost::DrawingCallsOf(b.block3D);
    ASSERT_EQ(calls3D.size(), 6u);
    // Four steps from the start reach the polygon, and its values are read while the iterator
    // still stands on it.
    auto it = calls3D.begin();
    for (int i = 0; i < 4; ++i)
        ++it;
    EXPECT_EQ(it->method, vnhost::DrawMethod::kPolygon3D);
    EXPECT_EQ(it->values[0], 9);
    EXPECT_EQ(it->points3D[3], 1e300);
    // An object that is not a vector block, and null, both give an empty range.
    EXPECT_TRUE(vnhost::DrawingCallsOf(b.doc).empty());
    EXPECT_TRUE(vnhost::DrawingCallsOf(nullptr).empty());
}

TEST_F(HostTest, TheJournalOffKeepsTheSameDrawing) {
    const Blocks on = NewBlocks();
    CallEveryMethod(on);
    vnhost::EnableJournal(false);
    // Taken before the second set of blocks is built, so an entry from building or drawing would
    // show as growth.
    const std::size_t before = vnhost::Journal().size();
    const Blocks off = NewBlocks();
    CallEveryMethod(off);
    EXPECT_EQ(vnhost::Journal().size(), before);
    // Set after CallEveryMethod, which needs its own AppendLine to succeed.
    vnhost::FailCall("AppendLine", E_OUTOFMEMORY); // failure rules hold with the journal off
    EXPECT_EQ(off.block2D->AppendLine(0, 0, 1, 1), E_OUTOFMEMORY);
    const LONG point[] = {1, 2};
    EXPECT_EQ(off.block2D->AppendPolygon(-1, point, VARIANT_TRUE), E_INVALIDARG);
    vnhost::EnableJournal(true);
    // Checked again after switching on, so calls made in between must not turn up late.
    EXPECT_EQ(vnhost::Journal().size(), before);
    // The two failed calls above must have left nothing in the store, or this list would be longer
    // than the other.
    EXPECT_EQ(Texts(off.block2D), Texts(on.block2D));
    EXPECT_EQ(Texts(off.block3D), Texts(on.block3D));
}

// Many calls of every size, some larger than a chunk of the store, read back in order.
TEST_F(HostTest, CallsSpanningTheStoresChunksReadBackInOrder) {
    const Blocks b = NewBlocks();
    // Journal entries hold their arrays as text, which would be bulky for polygons of this size.
    vnhost::EnableJournal(false);
    std::vector<LONG> points(2 * 700000);
    // Each element equals its index, so a value read back tells which offset it came from.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = static_cast<LONG>(i);
    std::vector<LONG> sizes;
    for (int i = 0; i < 20000; ++i) {
        // Sizes jump about between 0 and 300 (0, 37, 74, ...), with one huge polygon. That one
        // must sit at an i divisible by 5: it uses the whole of points, and the start offset i % 5
        // added below has to be 0 for it.
        const LONG n = i == 7000 ? 700000 : (i * 37) % 301;
        sizes.push_back(n);
        ASSERT_EQ(b.block2D->AppendPolygon(n, points.data() + (i % 5), VARIANT_FALSE), S_OK);
        // A small call carrying its own index after each polygon shows at once if the reader has
        // lost its place.
        ASSERT_EQ(b.block2D->AppendLayer(i), S_OK);
    }
    vnhost::EnableJournal(true);
    std::size_t i = 0;
    for (const vnhost::DrawingCall& c : vnhost::DrawingCallsOf(b.block2D)) {
        const std::size_t call = i / 2;
        // Even positions are polygons and odd ones layers: position 5 belongs to call 2 and is its
        // layer.
        if (i++ % 2) {
            ASSERT_EQ(c.method, vnhost::DrawMethod::kLayer);
            ASSERT_EQ(c.values[0], static_cast<LONG>(call));
            continue;
        }
        ASSERT_EQ(c.method, vnhost::DrawMethod::kPolygon);
        ASSERT_EQ(c.pointCount, static_cast<std::size_t>(sizes[call]));
        if (c.pointCount > 0) {
            // First and last element pin down the array. Call 1 has 37 points from offset 1, so it
            // runs from 1 to 1 + 73 = 74.
            ASSERT_EQ(c.points[0], static_cast<LONG>(call % 5));
            ASSERT_EQ(c.points[2 * c.pointCount - 1],
                      static_cast<LONG>(call % 5 + 2 * c.pointCount - 1));
        }
    }
    // A read that stopped early would pass every check inside the loop, so the total is checked
    // too.
    EXPECT_EQ(i, 40000u);
}

// Lines are kept as differences from the end of the line before: ends far apart, at the
// edges of a LONG, and runs of lines long enough to cross the store's chunks come back as
// they were sent, and a copied iterator shows its own call.
TEST_F(HostTest, LinesComeBackExactlyWhateverTheirDistance) {
    constexpr LONG kMin = -2147483647 - 1, kMax = 2147483647;
    // Going from kMax to kMin is a difference that does not fit a LONG. Other rows stand still,
    // move by 64 at large coordinates, or jump back from a limit to near zero.
    const LONG kLines[][4] = {
        {0, 0, 0, 0},       {kMax, kMax, kMin, kMin}, {kMin, kMax, kMax, kMin},
        {-1, 1, -1, 1},     {kMax, 0, kMax, 0},       {1000000, -1000000, 1000064, -999936},
        {kMin, kMin, 0, 0}, {5, 6, 7, 8},
    };
    const Blocks b = NewBlocks();
    constexpr int kRounds = 300000; // about 4 MB of lines, past the largest chunk
    // The round is added to the first x and taken from the last y so that rounds differ, except
    // where that could pass the limits of a LONG. In round 5 the first row is sent as 5, 0, 0, -5,
    // while the second goes out unchanged. The reading loop repeats the same conditions and must
    // be kept in step.
    for (int round = 0; round < kRounds; ++round)
        for (const auto& l : kLines)
            ASSERT_EQ(b.block2D->AppendLine(l[0] + (l[0] < kMax - kRounds ? round : 0), l[1],
                                            l[2], l[3] - (l[3] > kMin + kRounds ? round : 0)),
                      S_OK);
    const vnhost::DrawingCalls calls = vnhost::DrawingCallsOf(b.block2D);
    std::size_t i = 0;
    for (auto it = calls.begin(); it != calls.end(); ++it, ++i) {
        const int round = static_cast<int>(i / std::size(kLines));
        const LONG* l = kLines[i % std::size(kLines)];
        ASSERT_EQ(it->method, vnhost::DrawMethod::kLine);
        ASSERT_EQ(it->pointCount, 2u);
        ASSERT_EQ(it->points[0], l[0] + (l[0] < kMax - kRounds ? round : 0)) << i;
        ASSERT_EQ(it->points[1], l[1]) << i;
        ASSERT_EQ(it->points[2], l[2]) << i;
        ASSERT_EQ(it->points[3], l[3] - (l[3] > kMin + kRounds ? round : 0)) << i;
        // The copy must own its decoded line: if its pointers led into the original iterator,
        // moving that one would change the copy's first x from kMin to -1. Stepping the copy
        // afterwards shows that it also carries what it needs to decode the next line. Both it and
        // i move on here, so the loop stays in step.
        if (i == 2) {
            auto copy = it;
            ++it;
            ++i;
            EXPECT_EQ(copy->points[0], kMin);
            EXPECT_EQ(copy->values, copy->points);
            EXPECT_EQ(it->points[0], -1);
            ++copy;
            EXPECT_EQ(copy->points[0], -1);
        }
    }
    EXPECT_EQ(i, kRounds * std::size(kLines));

    // A chain of strokes, each starting where the one before ended, broken now and then by
    // a stroke that starts elsewhere on one axis only.
    const Blocks chain = NewBlocks();
    LONG x = 0, y = 0;
    std::vector<LONG> sent;
    for (LONG k = 0; k < 5000; ++k) {
        // The x is off by one when k % 7 is 3 and the y when k % 11 is 5; at k = 38 both apply.
        const LONG fromX = k % 7 == 3 ? x + 1 : x, fromY = k % 11 == 5 ? y - 1 : y;
        // Steps run from -6 to 6 in x and from -200 to 200 in y. The first stroke goes from 0, 0
        // to -6, -200, and at k = 32 both steps are 0, giving a stroke without length.
        const LONG toX = fromX + (k % 13) - 6, toY = fromY + (k % 5) * 100 - 200;
        ASSERT_EQ(chain.block2D->AppendLine(fromX, fromY, toX, toY), S_OK);
        sent.insert(sent.end(), {fromX, fromY, toX, toY});
        x = toX;
        y = toY;
    }
    std::vector<LONG> read;
    for (const vnhost::DrawingCall& c : vnhost::DrawingCallsOf(chain.block2D)) {
        // AppendLine takes no fill argument, so the field must read as false.
        ASSERT_EQ(c.filled, VARIANT_FALSE);
        read.insert(read.end(), c.points, c.points + 4);
    }
    EXPECT_EQ(read, sent);
}

// The calls in segments, each read from its own start: a chain of joined lines crossing the
// segments' edges, polygons and texts whose arrays cross the store's chunks, and 3-D calls,
// read segment by segment (last segment first) come back as the whole read gives them.
TEST_F(HostTest, EverySegmentReadsFromItsOwnStartAsTheWholeReadDoes) {
    const Blocks b = NewBlocks();
    vnhost::EnableJournal(false);
    // Three full segments and a short fourth one, so both kinds of ending are read.
    const std::size_t kCalls = 3 * vnhost::DrawingCalls::kSegmentCalls + 5;
    std::vector<LONG> points(2 * 3000);
    // The subtraction wraps in the unsigned type for small i, and the cast brings it back as a
    // negative LONG: the first element is -1000.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = static_cast<LONG>(i * 7 - 1000);
    const double points3D[] = {0.5, -1.25, 3, 4, 5, 6, 7, 8, 9};
    CComBSTR text(u"segment");
    LONG x = 0, y = 0;
    for (std::size_t i = 0; i < kCalls; ++i) {
        HRESULT hr;
        // Of every nine calls six are lines, mixed with a polygon, a text and a layer. x and y
        // outlive the other calls, so the chain goes on after them, and a segment may begin in the
        // middle of it.
        switch (i % 9) {
        case 4:
            hr = b.block2D->AppendPolygon(static_cast<LONG>(i % 3000), points.data() + i % 5,
                                          VARIANT_TRUE);
            break;
        case 7:
            hr = b.block2D->AppendTextElement(1, 2, 3, static_cast<LONG>(i), 0.5, 40, 2, text);
            break;
        case 8:
            hr = b.block2D->AppendLayer(static_cast<LONG>(i));
            break;
        default: { // a chain, broken now and then
            const LONG fromX = i % 13 == 0 ? x + 5 : x;
            hr = b.block2D->AppendLine(fromX, y, fromX + static_cast<LONG>(i % 17), y - 3);
            x = fromX + static_cast<LONG>(i % 17);
            y -= 3;
        }
        }
        ASSERT_EQ(hr, S_OK);
        // One 3-D call for each 2-D call gives both blocks the same count, so the same
        // expectations serve for both below.
        ASSERT_EQ(i % 2 ? b.block3D->AppendPolygon(9, 3, points3D, 0)
                        : b.block3D->AppendLine(1, 2, 3, static_cast<double>(i), 5, 6),
                  S_OK);
    }
    vnhost::EnableJournal(true);
    for (IUnknown* block : {static_cast<IUnknown*>(b.block2D), static_cast<IUnknown*>(b.block3D)}) {
        const vnhost::DrawingCalls calls = vnhost::DrawingCallsOf(block);
        const std::vector<std::string> whole = Texts(block);
        ASSERT_EQ(whole.size(), kCalls);
        ASSERT_EQ(calls.segments(), 4u);
        // One past the last segment is the end, which lets the loop below use segment(s + 1) as
        // its limit for the last segment as well.
        EXPECT_TRUE(calls.segment(calls.segments()) == calls.end());
        std::vector<std::string> read(kCalls);
        // Counts down from the last segment to 0 without the unsigned index passing below zero.
        // Going backwards, no segment can lean on a position left over from reading the one before
        // it.
        for (std::size_t s = calls.segments(); s-- > 0;) {
            std::size_t i = s * vnhost::DrawingCalls::kSegmentCalls;
            for (auto it = calls.segment(s); it != calls.segment(s + 1); ++it)
                read[i++] = it->Text();
            // Each segment must stop exactly where the next begins, and the last one at kCalls.
            EXPECT_EQ(i, std::min(kCalls, (s + 1) * vnhost::DrawingCalls::kSegmentCalls));
        }
        EXPECT_EQ(read, whole);
    }
    const Blocks empty = NewBlocks();
    // A block without calls has no segments, yet segment(0) is still valid and equals the end.
    EXPECT_EQ(vnhost::DrawingCallsOf(empty.block2D).segments(), 0u);
    EXPECT_TRUE(vnhost::DrawingCallsOf(empty.block2D).segment(0) ==
                vnhost::DrawingCallsOf(empty.block2D).end());
    EXPECT_EQ(vnhost::DrawingCallsOf(nullptr).segments(), 0u);
}

} // namespace
