// The work on a node's drawing shared by threads: a block's calls worked segment by segment
// on workers and taken in order on the calling thread; the SVG of a node whose blocks span
// many segments written the same, byte for byte, by one thread and by several, its strokes
// joined across the segments' edges; and info's counts of levels across them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "call_segments.h"
#include "dgnhost_run.h"
#include "host_node.h"
#include "host/engine.h"
#include "info_report.h"
#include "platform/atl/atlbase.h"
#include "platform/registry.h"
#include "svg_writer.h"
#include "temp_dir.h"

namespace {

using dgnhosttest::ReadFile;

// Segments enough for a block's calls to be shared by workers.
constexpr std::size_t kShared = 4;

class SegmentTest : public dgnhosttest::HostNodeTest {
protected:
    void SetUp() override {
        HostNodeTest::SetUp();
        vnhost::EnableJournal(false);
    }

    template <class Block> CComQIPtr<Block> NewBlock(LONG index, short kind) {
        CComPtr<IDispatch> created;
        node->CreateChild(CComVariant(index), CComVariant(kind), VARIANT_FALSE, nullptr, &created);
        return CComQIPtr<Block>(created);
    }

    std::string Svg(unsigned workers) {
        const std::string path = dgntest::ProcessTempDir() + "segments.svg";
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "wb"),
                                                            std::fclose);
        dgnhost::SvgOptions options;
        options.width = 800;
        options.workers = workers;
        dgnhost::Failure failure;
        EXPECT_TRUE(out && dgnhost::WriteSvg(node, options, out.get(), &failure));
        out.reset();
        return ReadFile(path);
    }
};

// A block of calls AppendLayer(0), AppendLayer(1), ... across several segments, worked in
// whole segments and in parts of at most 1,000 calls; a take that says stop, and a worker
// that fails in the first or a later part of a segment, end it.
TEST_F(SegmentTest, SegmentsAreTakenInOrderAndAStopOrAFailureEndsTheWork) {
    CComQIPtr<IVnVectorBlock> block = NewBlock<IVnVectorBlock>(2000, VN_VECTOR_BLOCK);
    ASSERT_TRUE(block);
    const LONG kCalls = static_cast<LONG>(9 * vnhost::DrawingCalls::kSegmentCalls + 3);
    for (LONG i = 0; i < kCalls; ++i)
        ASSERT_EQ(block->AppendLayer(i), S_OK);
    const vnhost::DrawingCalls calls = vnhost::DrawingCallsOf(block);
    using Iterator = vnhost::DrawingCalls::Iterator;
    for (std::size_t most : {vnhost::DrawingCalls::kSegmentCalls, std::size_t(1000)}) {
        auto produce = [most](unsigned, Iterator it, const Iterator& end, std::vector<LONG>* part) {
            part->clear();
            for (; it != end && part->size() < most; ++it)
                part->push_back(it->values[0]);
            return it;
        };
        for (unsigned workers : {0u, 1u, 3u, 16u}) {
            LONG next = 0;
            EXPECT_TRUE(dgnhost::ForEachSegment<std::vector<LONG>>(
                calls, workers, produce, [&](const std::vector<LONG>& part) {
                    for (LONG v : part)
                        if (v != next++) return false;
                    return true;
                }))
                << workers << " workers, parts of " << most;
            EXPECT_EQ(next, kCalls) << workers << " workers, parts of " << most;

            int taken = 0;
            EXPECT_FALSE(dgnhost::ForEachSegment<std::vector<LONG>>(
                calls, workers, produce, [&](const std::vector<LONG>&) { return ++taken < 4; }));
            EXPECT_EQ(taken, 4) << workers;

            const LONG fails =
                static_cast<LONG>(5 * vnhost::DrawingCalls::kSegmentCalls + (most == 1000 ? 1000 : 0));
            auto failing = [&](unsigned worker, Iterator it, const Iterator& end,
                               std::vector<LONG>* part) {
                it = produce(worker, it, end, part);
                if (part->front() == fails) throw std::runtime_error("segment 5");
                return it;
            };
            EXPECT_THROW(dgnhost::ForEachSegment<std::vector<LONG>>(
                             calls, workers, failing, [](const std::vector<LONG>&) { return true; }),
                         std::runtime_error)
                << workers;
        }
    }
}

// 2-D and 3-D blocks of many segments: chains of strokes that go on across the segments'
// edges, pens changing at them, filled shapes turned either way, rings, curves, lone
// points, texts drawn as text, and curves whose path data fills a segment's part many
// times over.
TEST_F(SegmentTest, ThePictureIsTheSameWhateverTheNumberOfThreads) {
    CComQIPtr<IVnVectorBlock> flat = NewBlock<IVnVectorBlock>(2000, VN_VECTOR_BLOCK);
    CComQIPtr<IVnVectorBlock3D> deep = NewBlock<IVnVectorBlock3D>(2001, VN_VECTOR_BLOCK_3D);
    ASSERT_TRUE(flat && deep);
    CComBSTR label(u"\u5317\u6e2f");
    LONG x = 0, y = 0;
    const std::size_t kSteps = 8 * vnhost::DrawingCalls::kSegmentCalls;
    for (std::size_t i = 0; i < kSteps; ++i) {
        const LONG k = static_cast<LONG>(i);
        if (i % 97 == 0) flat->AppendDrawColor1(k % 256, 40, 200);
        if (i % 89 == 0) flat->AppendLayer(k % 7);
        if (i % 61 == 0) flat->AppendPen(k % 5);
        switch (i % 11) {
        case 3: {
            const LONG square[] = {x, y, x + 300, y, x + 300, y + 300, x, y + 300};
            const LONG turned[] = {x, y, x, y + 300, x + 300, y + 300, x + 300, y};
            flat->AppendPolygon(4, k % 2 ? square : turned, VARIANT_TRUE);
            break;
        }
        case 5: {
            const LONG rings[] = {4, 3};
            const LONG points[] = {x, y, x + 900, y, x + 900, y + 900, x, y + 900,
                                   x + 100, y + 100, x + 200, y + 100, x + 150, y + 200};
            flat->AppendPolyPolygon(2, rings, 7, points, k % 3 == 0 ? VARIANT_TRUE : VARIANT_FALSE);
            break;
        }
        case 7:
            if (i % 2)
                flat->AppendArc3(x, y, 400, 250, 10.0f, 200.0f, 30.0f);
            else
                flat->AppendEllipse(x, y, 300, 120, 15.0f, k % 4 == 0 ? VARIANT_TRUE : VARIANT_FALSE);
            break;
        case 9:
            if (i % 5 == 0) {
                flat->AppendTextElement(x, y, x + 2000, y + 500, 0.0, 500, 0, label);
            } else {
                const LONG dot[] = {x, y};
                flat->AppendPolygon(1, dot, VARIANT_FALSE);
            }
            break;
        default: // a chain, broken now and then
            if (i % 13 == 0) x += 50;
            flat->AppendLine(x, y, x + 37, y + (k % 9) * 10 - 40);
            x += 37;
            y += (k % 9) * 10 - 40;
        }
        if (y < -200000 || y > 200000) y = 0;
        if (x > 400000) x = 0;
        const double a[] = {double(x), double(y), 0.5 * k, double(x) + 500, double(y) - 70, 1.0,
                            double(x) + 40, double(y) + 400, 2.0};
        if (i % 29 == 0) deep->AppendLineStipple(1 + k % 3, 0xF0F0 >> (k % 4));
        if (i % 3 == 0)
            deep->AppendPolygon(i % 2 ? 10 : 9, 3, a, 0);
        else
            deep->AppendLine(a[0], a[1], a[2], a[3], a[4], a[5]);
    }
    flat->EndObject();
    deep->EndObject();
    ASSERT_GE(vnhost::DrawingCallsOf(flat).segments(), kShared);
    ASSERT_GE(vnhost::DrawingCallsOf(deep).segments(), kShared);
    // Wide ellipses, a kilobyte of path data each: a segment's data fills several parts.
    CComQIPtr<IVnVectorBlock> wide = NewBlock<IVnVectorBlock>(2002, VN_VECTOR_BLOCK);
    ASSERT_TRUE(wide);
    for (std::size_t i = 0; i < kShared * vnhost::DrawingCalls::kSegmentCalls + 10; ++i) {
        const LONG k = static_cast<LONG>(i);
        if (i % 3 == 0) wide->AppendPen(k % 4);
        wide->AppendEllipse(200000 + k % 1000, k % 700, 150000, 90000, static_cast<float>(k % 90),
                            VARIANT_FALSE);
    }
    wide->EndObject();

    const std::string alone = Svg(1);
    ASSERT_NE(alone.find("<text"), std::string::npos);
    ASSERT_NE(alone.find("fill-rule=\"evenodd\""), std::string::npos);
    for (unsigned workers : {2u, 5u, 0u})
        EXPECT_TRUE(Svg(workers) == alone) << workers << " threads";
}

// A stroke that starts where the stroke before it in its path ended goes on without a
// move, also when the two lie on either side of a segment's edge; one that starts
// elsewhere, or follows a closed shape, moves.
TEST_F(SegmentTest, AStrokeThatStartsWhereTheLastEndedGoesOnWithoutAMove) {
    CComQIPtr<IVnVectorBlock> block = NewBlock<IVnVectorBlock>(2000, VN_VECTOR_BLOCK);
    ASSERT_TRUE(block);
    block->AppendDrawColor1(0, 0, 0);
    for (std::size_t i = 2; i < vnhost::DrawingCalls::kSegmentCalls; ++i)
        block->AppendPen(0);
    block->AppendLine(0, 0, 1000, 0);    // the last call of the first segment
    block->AppendLine(1000, 0, 2000, 500); // the first of the second: goes on
    block->AppendLine(3000, 0, 4000, 0); // elsewhere: moves
    const LONG square[] = {4000, 0, 5000, 0, 5000, 1000, 4000, 1000};
    block->AppendPolygon(4, square, VARIANT_FALSE); // open, from where the last ended: goes on
    block->AppendLine(4000, 1000, 6000, 1000);      // goes on
    for (std::size_t i = 0; i < kShared * vnhost::DrawingCalls::kSegmentCalls; ++i)
        block->AppendPen(0); // enough segments for the workers to take part
    block->EndObject();
    for (unsigned workers : {1u, 3u}) {
        const std::string svg = Svg(workers);
        const std::size_t d = svg.find(" d=\"");
        ASSERT_NE(d, std::string::npos);
        const std::string data = svg.substr(d + 4, svg.find('"', d + 4) - d - 4);
        EXPECT_EQ(std::count(data.begin(), data.end(), 'M'), 2) << data;
        EXPECT_EQ(std::count(data.begin(), data.end(), 'L'), 7) << data;
    }
}

// info's counts, found segment by segment: a level set at the end of one segment and drawn
// on in the next counts; one set and never drawn on does not; the extent spans both.
TEST_F(SegmentTest, ALevelSetInOneSegmentAndDrawnOnInTheNextCounts) {
    CComQIPtr<IVnVectorBlock> block = NewBlock<IVnVectorBlock>(2000, VN_VECTOR_BLOCK);
    ASSERT_TRUE(block);
    block->AppendLayer(1);
    block->AppendLine(0, 0, 100, 100);
    for (std::size_t i = 3; i < vnhost::DrawingCalls::kSegmentCalls; ++i)
        block->AppendPen(1);
    block->AppendLayer(3);               // the last call of the first segment
    block->AppendLine(-50, 20, 10, 700); // the first of the second
    block->AppendLayer(5);
    for (std::size_t i = 0; i < kShared * vnhost::DrawingCalls::kSegmentCalls; ++i)
        block->AppendPen(2); // enough segments for the workers to take part
    block->EndObject();
    ASSERT_GE(vnhost::DrawingCallsOf(block).segments(), kShared);
    const dgnhost::DrawingCounts counts = dgnhost::CountDrawing(node);
    EXPECT_EQ(counts.layers, (std::set<long>{1, 3}));
    EXPECT_EQ(counts.kinds[dgnhost::primitive::kLine], 2);
    ASSERT_TRUE(counts.hasExtent);
    EXPECT_EQ(std::vector<double>(counts.extent, counts.extent + 4),
              (std::vector<double>{-50, 0, 100, 700}));
}

} // namespace
