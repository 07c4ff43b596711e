// The encoder core: header words, range, symbology, word order, design units, and the
// line and polygon writers on literal bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "element_writer.h"
#include "export_numbers.h"
#include "export_test_util.h"

using namespace vnexport;
using exporttest::Bytes;
using exporttest::Contents;
using exporttest::WordAt;

namespace {

// Points from a literal list.
class ListPoints : public PointSource {
public:
    explicit ListPoints(std::vector<DesignPoint> p) : points_(std::move(p)) {}
    std::size_t Count() const override { return points_.size(); }
    DesignPoint At(std::size_t i) const override { return points_[i]; }

private:
    std::vector<DesignPoint> points_;
};

std::vector<DesignPoint> Numbered(int n) {
    std::vector<DesignPoint> p;
    for (int i = 0; i < n; ++i)
        p.push_back({i, 2 * i});
    return p;
}

Bytes Written(const std::function<HRESULT(OutputStream&)>& write) {
    CComPtr<IStream> stream = exporttest::MemoryStream();
    OutputStream out(stream);
    EXPECT_EQ(write(out), S_OK);
    return Contents(stream);
}

} // namespace

TEST(ExportNumbers, DesignUnitsTruncateTowardZeroAndRefuseWhatDoesNotFit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        std::int32_t want;
    };
    const Case cases[] = {{0.9, 0},
                          {-0.9, 0},
                          {-3.7, -3},
                          {10.7, 10},
                          {2147483647.9, 2147483647},
                          {2147483648.0, INT32_MIN},
                          {-2147483648.9, INT32_MIN},
                          {-2147483649.0, INT32_MIN},
                          {nan, INT32_MIN},
                          {inf, INT32_MIN},
                          {-inf, INT32_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(ToDesignUnits(c.v), c.want) << c.v;
}

TEST(ExportNumbers, SwapWordsExchangesHalvesAndUndoesItself) {
    EXPECT_EQ(SwapWords(0x12345678u), 0x56781234u);
    EXPECT_EQ(SwapWords(SwapWords(0xFFFE0001u)), 0xFFFE0001u);
}

TEST(ElementEncoder, LevelKeepsItsLowSixBits) {
    struct Case {
        int level, written;
    };
    for (const Case& c : {Case{0, 0}, Case{5, 5}, Case{63, 63}, Case{64, 0}, Case{65, 1}}) {
        ElementBuffer e;
        e.Start(kTypeLine, 24);
        ExtendRange(e, 0, 0);
        DrawingState s;
        s.level = c.level;
        FinishElementHeader(e, s);
        EXPECT_EQ(e.Word(0), 0x0300 | c.written) << c.level;
    }
}

TEST(ElementEncoder, RangeIsStoredOffsetBinaryHighWordFirstWithTheWholeZAxis) {
    ElementBuffer e;
    e.Start(kTypeLineString, 25);
    ExtendRange(e, -100, 0);
    ExtendRange(e, -500, 10);
    FinishElementHeader(e, DrawingState{});
    const std::uint16_t want[12] = {0x7FFF, 0xFE0C, 0x8000, 0x0000, 0x0000, 0x0000,
                                    0x7FFF, 0xFF9C, 0x8000, 0x000A, 0xFFFF, 0xFFFF};
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(e.Word(2 + i), want[i]) << "word " << 2 + i;
}

TEST(ElementEncoder, SymbologyWordAndPropertiesKeepTheWritersBits) {
    ElementBuffer e;
    e.Start(kTypeShape, 30);
    e.SetWord(kWordProperties, kPropertiesLinkage);
    DrawingState s;
    s.colorIndex = 0x105; // low 8 bits
    s.lineStyle = 2;
    SetSymbology(e, s);
    EXPECT_EQ(e.Word(kWordProperties), 0x0E00);
    EXPECT_EQ(e.Word(kWordSymbology), 0x0502);
    s.colorIndex = 0xFF;
    s.lineStyle = 15;  // low 3 bits
    s.lineWeight = 33; // low 5 bits
    SetSymbology(e, s);
    EXPECT_EQ(e.Word(kWordSymbology), 0xFF0F);
}

TEST(ElementWriter, LineOnLiteralBytes) {
    DrawingState s;
    s.level = 2;
    s.colorIndex = 3;
    const Bytes b = Written([&](OutputStream& out) { return WriteLine(out, s, {10, -1}, {0, 5}); });
    ASSERT_EQ(b.size(), 52u);
    EXPECT_EQ(b[0], 0x02);
    EXPECT_EQ(b[1], 0x03);
    EXPECT_EQ(WordAt(b, 0, 1), 24);
    const std::uint16_t range[12] = {0x8000, 0x0000, 0x7FFF, 0xFFFF, 0,      0,
                                     0x8000, 0x000A, 0x8000, 0x0005, 0xFFFF, 0xFFFF};
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(WordAt(b, 0, 2 + i), range[i]) << "word " << 2 + i;
    EXPECT_EQ(WordAt(b, 0, 14), 0);
    EXPECT_EQ(WordAt(b, 0, 15), 0);
    EXPECT_EQ(WordAt(b, 0, 16), 0x0600);
    EXPECT_EQ(WordAt(b, 0, 17), 0x0300);
    const std::uint16_t body[8] = {0, 10, 0xFFFF, 0xFFFF, 0, 0, 0, 5};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(WordAt(b, 0, 18 + i), body[i]) << "word " << 18 + i;
}

TEST(ElementWriter, ShapeOnLiteralBytes) {
    DrawingState s;
    s.colorIndex = 0x56;
    const ListPoints points({{1, 2}, {3, 4}});
    const Bytes b = Written([&](OutputStream& out) { return WritePolygon(out, s, points, true); });
    ASSERT_EQ(b.size(), 8u * 2 + 62);
    EXPECT_EQ(WordAt(b, 0, 0), 0x0600);
    EXPECT_EQ(WordAt(b, 0, 1), 4 * 3 + 17 + 8);
    EXPECT_EQ(WordAt(b, 0, 15), 4 * 3 + 3);
    EXPECT_EQ(WordAt(b, 0, 16), 0x0E00);
    EXPECT_EQ(WordAt(b, 0, 17), 0x5600);
    EXPECT_EQ(WordAt(b, 0, 18), 3);
    const auto elements = exporttest::Elements(b);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].points, (std::vector<std::pair<int, int>>{{1, 2}, {3, 4}, {1, 2}}));
    const Bytes linkage(b.end() - 16, b.end());
    EXPECT_EQ(linkage, (Bytes{0x07, 0x10, 0x41, 0x00, 0x02, 0x08, 0x01, 0x00, 0x56, 0x00, 0, 0, 0,
                              0, 0, 0}));
    // The attribute index points at the linkage.
    EXPECT_EQ(2u * (16 + WordAt(b, 0, 15)), b.size() - 16);
}

TEST(ElementWriter, PolygonSplitsAtTheElementLimits) {
    struct Case {
        int points;
        bool filled;
        std::vector<std::size_t> vertices; // per element
    };
    const Case cases[] = {
        {1, false, {1}},
        {101, false, {101}},
        {102, false, {101, 2}},
        {201, false, {101, 101}},
        {202, false, {101, 101, 2}},
        {1, true, {2}},
        {100, true, {101}},
        {101, true, {101, 2}},
        {250, true, {101, 101, 51}},
        {0, false, {}},
        {0, true, {}},
    };
    for (const Case& c : cases) {
        const ListPoints points(Numbered(c.points));
        const Bytes b = Written(
            [&](OutputStream& out) { return WritePolygon(out, DrawingState{}, points, c.filled); });
        const auto elements = exporttest::Elements(b);
        ASSERT_EQ(elements.size(), c.vertices.size()) << c.points << (c.filled ? " filled" : "");
        std::size_t total = 0;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            EXPECT_EQ(elements[i].type, c.filled ? 6 : 4);
            EXPECT_EQ(elements[i].points.size(), c.vertices[i]);
            total += elements[i].bytes;
        }
        EXPECT_EQ(total, b.size());
    }
}

TEST(ElementWriter, LineStringsShareTheirJoiningPointAndShapesCloseOnTheirOwnFirst) {
    const ListPoints points(Numbered(103));
    const Bytes lines = Written(
        [&](OutputStream& out) { return WritePolygon(out, DrawingState{}, points, false); });
    const auto strings = exporttest::Elements(lines);
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0].points.back(), strings[1].points.front());
    EXPECT_EQ(strings[1].points.back(), std::make_pair(102, 204));

    const Bytes filled =
        Written([&](OutputStream& out) { return WritePolygon(out, DrawingState{}, points, true); });
    const auto shapes = exporttest::Elements(filled);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1].points.front(), std::make_pair(100, 200));
    EXPECT_EQ(shapes[1].points.back(), std::make_pair(100, 200));
}

TEST(ElementWriter, RangeOfAPolygonIsTheExtentOfItsPoints) {
    const ListPoints points({{-5, 7}, {3, -9}, {1, 1}});
    const Bytes b = Written(
        [&](OutputStream& out) { return WritePolygon(out, DrawingState{}, points, false); });
    EXPECT_EQ(static_cast<std::uint32_t>(exporttest::Int32At(b, 0, 2)), 0x7FFFFFFBu);
    EXPECT_EQ(static_cast<std::uint32_t>(exporttest::Int32At(b, 0, 4)), 0x7FFFFFF7u);
    EXPECT_EQ(static_cast<std::uint32_t>(exporttest::Int32At(b, 0, 8)), 0x80000003u);
    EXPECT_EQ(static_cast<std::uint32_t>(exporttest::Int32At(b, 0, 10)), 0x80000007u);
}

TEST(OutputStreamWrites, AFailedOrShortWriteStopsTheElementAndEveryLaterOne) {
    struct Case {
        const char* name;
        ULONG limit;
        int failFrom;
        HRESULT want;
        std::size_t bytesKept;
    };
    const Case cases[] = {
        {"fails at the second line string", 0xFFFFFFFFu, 1, STG_E_WRITEFAULT, 8u * 101 + 38},
        {"short in the first line string", 100, -1, STG_E_MEDIUMFULL, 100},
    };
    for (const Case& c : cases) {
        exporttest::LimitedStream stream;
        stream.limit = c.limit;
        stream.failFrom = c.failFrom;
        {
            OutputStream out(&stream);
            const ListPoints points(Numbered(300));
            EXPECT_EQ(WritePolygon(out, DrawingState{}, points, false), c.want) << c.name;
            EXPECT_EQ(out.Failure(), c.want) << c.name;
            EXPECT_EQ(WriteLine(out, DrawingState{}, {0, 0}, {1, 1}), c.want) << c.name;
        }
        EXPECT_EQ(stream.bytes.size(), c.bytesKept) << c.name;
        EXPECT_EQ(stream.writes, c.failFrom >= 0 ? c.failFrom + 1 : 1) << c.name;
        EXPECT_EQ(stream.refs, 1u);
    }
}
