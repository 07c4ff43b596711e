// The encoder core: header words, range, symbology, word order, design units, and the
// line and polygon writers on literal bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "export_numbers.h"
#include "export_test_util.h"
#include "polygon_writer.h"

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
    // Get does no bounds check and always reports success, so the caller must keep i below
    // Count(). The tests that use this source therefore never take the path of a point that cannot
    // be fetched.
    bool Get(std::size_t i, DesignPoint* out) const override {
        *out = points_[i];
        return true;
    }

private:
    std::vector<DesignPoint> points_;
};

// The points are (0, 0), (1, 2), (2, 4) and so on. No two are equal, so a repeated vertex in the
// output comes from closing a boundary or joining two pieces, and a vertex shows its own index.
// Zero gives an empty list.
std::vector<DesignPoint> Numbered(int n) {
    std::vector<DesignPoint> p;
    for (int i = 0; i < n; ++i)
        p.push_back({i, 2 * i});
    return p;
}

// Runs one writer against a fresh memory stream and returns all the bytes it left. The stream is
// read while `out` is still alive, so a writer's bytes must have reached it by the time the writer
// returns. A failed result is reported, but the bytes written so far still come back.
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
    // The limits apply to the truncated value, not to the double itself: -2147483648.9 becomes
    // INT32_MIN and fits, while -2147483649.0 does not. INT32_MIN is thus both a valid result and
    // the answer for a refused value, and only the bool of ToDesignCoordinate tells them apart.
    struct Case {
        double v;
        bool fits;
        std::int32_t want; // also what ToDesignUnits gives for values that do not fit
    };
    const Case cases[] = {{0.9, true, 0},
                          {-0.9, true, 0},
                          {-3.7, true, -3},
                          {10.7, true, 10},
                          {2147483647.9, true, 2147483647},
                          {2147483648.0, false, INT32_MIN},
                          {-2147483648.9, true, INT32_MIN},
                          {-2147483649.0, false, INT32_MIN},
                          {nan, false, INT32_MIN},
                          {inf, false, INT32_MIN},
                          {-inf, false, INT32_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(ToDesignUnits(c.v), c.want) << c.v;
        // 77 is the wanted result of no case, so finding it afterwards shows that a refused value
        // leaves the output untouched.
        std::int32_t units = 77;
        EXPECT_EQ(ToDesignCoordinate(c.v, &units), c.fits) << c.v;
        EXPECT_EQ(units, c.fits ? c.want : 77) << c.v;
    }
}

TEST(ExportNumbers, SwapWordsExchangesHalvesAndUndoesItself) {
    EXPECT_EQ(SwapWords(0x12345678u), 0x56781234u);
    EXPECT_EQ(SwapWords(SwapWords(0xFFFE0001u)), 0xFFFE0001u);
}

TEST(ElementEncoder, LevelKeepsItsLowSixBits) {
    struct Case {
        int level, written;
    };
    // Level 64 is 0x40, whose low six bits are zero, so it is written as 0, and 65 as 1. Without
    // the mask the extra bit would run into the bits above the level, where component elements
    // carry their complex bit.
    for (const Case& c : {Case{0, 0}, Case{5, 5}, Case{63, 63}, Case{64, 0}, Case{65, 1}}) {
        ElementBuffer e;
        e.Start(DGN_TYPE_LINE, 24);
        ExtendRange(e, 0, 0);
        DrawingState s;
        s.level = c.level;
        FinishElementHeader(e, s);
        // The type stands in the high byte and the level in the low one: a line, type 3, on level
        // 5 gives 0x0305.
        EXPECT_EQ(e.Word(0), 0x0300 | c.written) << c.level;
    }
}

// Layer n becomes level n + 1, held between 1 and 63: 61 gives 62, while 62 and everything above
// give 63, and negative layers give 1. INT32_MAX is among the cases because adding one before
// clamping would overflow.
TEST(ElementEncoder, HostLayersAreLevelsOneHigherClampedToTheLevels) {
    struct Case {
        std::int32_t layer, level;
    };
    const Case cases[] = {{0, 1},   {1, 2},  {61, 62},       {62, 63},       {63, 63},
                          {64, 63}, {-1, 1}, {INT32_MIN, 1}, {INT32_MAX, 63}};
    for (const Case& c : cases) {
        DrawingState s;
        SetHostLayer(s, c.layer);
        EXPECT_EQ(s.level, c.level) << c.layer;
    }
    EXPECT_EQ(DrawingState{}.level, 1);
}

// Offset binary flips the sign bit, so that unsigned comparison orders signed coordinates. The low
// x of -500 is 0xFFFFFE0C, stored as 0x7FFFFE0C and written as 0x7FFF, 0xFE0C. Both x values are
// negative on purpose: a range that started from zero instead of the first point would give a high
// x of 0, not -100.
TEST(ElementEncoder, RangeIsStoredOffsetBinaryHighWordFirstWithTheWholeZAxis) {
    ElementBuffer e;
    e.Start(DGN_TYPE_LINE_STRING, 25);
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
    e.Start(DGN_TYPE_SHAPE, 30);
    // The linkage bit is set before SetSymbology, which must add its own property bits and keep
    // this one: 0x0800 with 0x0600 gives 0x0E00.
    e.SetWord(DGN_WORD_PROPERTIES, DGN_PROP_HAS_LINKAGES);
    DrawingState s;
    s.colorIndex = 0x105; // low 8 bits
    s.lineStyle = 2;
    SetSymbology(e, s);
    // The symbology word holds the colour in its high byte, the weight in bits 3 to 7 and the
    // style in bits 0 to 2. Colour 0x105 is cut to 5, and style 2 completes 0x0502.
    EXPECT_EQ(e.Word(DGN_WORD_PROPERTIES), 0x0E00);
    EXPECT_EQ(e.Word(DGN_WORD_SYMBOLOGY), 0x0502);
    s.colorIndex = 0xFF;
    s.lineStyle = 15;  // low 3 bits
    s.lineWeight = 33; // low 5 bits
    SetSymbology(e, s);
    // Style 15 is cut to 7 and weight 33 to 1, so the low byte is 1 * 8 + 7 = 0x0F. An uncut value
    // would spill into the neighbouring field.
    EXPECT_EQ(e.Word(DGN_WORD_SYMBOLOGY), 0xFF0F);
}

TEST(ElementWriter, LineOnLiteralBytes) {
    DrawingState s;
    s.level = 2;
    s.colorIndex = 3;
    // The end points are given out of order in x. The range must sort each axis by itself, low (0,
    // -1) and high (10, 5), while the body keeps the points in the order given.
    const Bytes b = Written([&](OutputStream& out) { return WriteLine(out, s, {10, -1}, {0, 5}); });
    ASSERT_EQ(b.size(), 52u);
    EXPECT_EQ(b[0], 0x02);
    EXPECT_EQ(b[1], 0x03);
    // Word 1 counts the words that follow the first two: 52 bytes are 26 words, less 2 gives 24. A
    // reader steps to the next element by this count, as exporttest::Elements does.
    EXPECT_EQ(WordAt(b, 0, 1), 24);
    const std::uint16_t range[12] = {0x8000, 0x0000, 0x7FFF, 0xFFFF, 0,      0,
                                     0x8000, 0x000A, 0x8000, 0x0005, 0xFFFF, 0xFFFF};
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(WordAt(b, 0, 2 + i), range[i]) << "word " << 2 + i;
    EXPECT_EQ(WordAt(b, 0, 14), 0);
    EXPECT_EQ(WordAt(b, 0, 15), 0);
    // The attribute index is zero because an unfilled line has no linkage, and word 16 lacks the
    // 0x0800 bit for the same reason.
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
    // Closing adds the first point again, so two points make three vertices: 19 words up to the
    // vertex count, 3 * 4 words of vertices and 8 of linkage are 39 words, or 78 bytes.
    ASSERT_EQ(b.size(), 8u * 2 + 62);
    EXPECT_EQ(WordAt(b, 0, 0), 0x0601); // level 1 until a layer is set
    EXPECT_EQ(WordAt(b, 0, 1), 4 * 3 + 17 + 8);
    EXPECT_EQ(WordAt(b, 0, 15), 4 * 3 + 3);
    EXPECT_EQ(WordAt(b, 0, 16), 0x0E00);
    EXPECT_EQ(WordAt(b, 0, 17), 0x5600);
    EXPECT_EQ(WordAt(b, 0, 18), 3);
    const auto elements = exporttest::Elements(b);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].points, (std::vector<std::pair<int, int>>{{1, 2}, {3, 4}, {1, 2}}));
    // The last eight words are the fill linkage, and 0x56 in its fifth word is the fill colour. No
    // fill colour was set here, so it equals the line colour.
    const Bytes linkage(b.end() - 16, b.end());
    EXPECT_EQ(linkage, (Bytes{0x07, 0x10, 0x41, 0x00, 0x02, 0x08, 0x01, 0x00, 0x56, 0x00, 0, 0, 0,
                              0, 0, 0}));
    // The attribute index points at the linkage.
    EXPECT_EQ(2u * (16 + WordAt(b, 0, 15)), b.size() - 16);
}

TEST(ElementWriter, HoleShapeAndCellHeaderOnLiteralBytes) {
    DrawingState s;
    s.level = 63;
    s.colorIndex = 7;
    const ListPoints points({{-10, 4}, {30, 4}, {30, 40}});
    const Bytes hole = Written([&](OutputStream& out) {
        // This role yields a shape with the hole bit 0x8000 and the complex bit 0x80 but no fill
        // linkage. The three points are still closed to four vertices: 19 + 4 * 4 = 35 words, 70
        // bytes.
        return WriteShape(out, s, points, 3, AreaRole{false, true, true});
    });
    ASSERT_EQ(hole.size(), 8u * 4 + 38);   // no linkage
    EXPECT_EQ(WordAt(hole, 0, 0), 0x06BF); // complex bit, level 63
    EXPECT_EQ(WordAt(hole, 0, 15), 0);
    EXPECT_EQ(WordAt(hole, 0, 16), 0x8600);
    EXPECT_EQ(WordAt(hole, 0, 18), 4);

    ElementRange extent{-10, 4, 30, 41};
    const Bytes cell =
        Written([&](OutputStream& out) { return WriteHoleCellHeader(out, s, extent, 100); });
    ASSERT_EQ(cell.size(), 92u);
    EXPECT_EQ(WordAt(cell, 0, 0), 0x0200); // level 0: the components hold the level
    EXPECT_EQ(WordAt(cell, 0, 1), 44);
    EXPECT_EQ(WordAt(cell, 0, 16), 0x8600);
    EXPECT_EQ(WordAt(cell, 0, 17), 0x0700);
    // Word 18 counts the words after itself up to the end of the last component: the header has 46
    // words, 27 of them after word 18, and the 100 of the components are added.
    EXPECT_EQ(WordAt(cell, 0, 18), 27 + 100); // the reader takes 100 words of components
    EXPECT_EQ(WordAt(cell, 0, 21), 1);
    // Level n is bit n - 1 of a 64-bit mask stored lowest word first. Bit 62 is bit 14 of the
    // fourth word, hence 0x4000.
    const std::uint16_t levels[4] = {0, 0, 0, 0x4000}; // level 63: bit 62
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(WordAt(cell, 0, 22 + i), levels[i]) << i;
    // Range about the origin (10, 22), the unit transformation, the origin.
    const std::int32_t body[10] = {-20, -18, 20, 19, 214748, 0, 0, 214748, 10, 22};
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(exporttest::Int32At(cell, 0, 26 + 2 * i), body[i]) << i;
    // Unlike the body, the header's range stays in absolute design coordinates: low x is -10 and
    // high y is 41, both in offset binary.
    EXPECT_EQ(static_cast<std::uint32_t>(exporttest::Int32At(cell, 0, 2)), 0x7FFFFFF6u);
    EXPECT_EQ(static_cast<std::uint32_t>(exporttest::Int32At(cell, 0, 10)), 0x80000029u);
}

TEST(ElementWriter, PolygonPiecesAtTheElementLimits) {
    using Kinds = std::vector<std::pair<int, std::size_t>>; // type, vertices per element
    // A piece holds at most 101 vertices, and each later one begins with the last vertex of the
    // piece before, so it adds at most 100 new points. Filled boundaries count the closing point
    // too: 100 points make 101 vertices and fit one shape, while 250 make 251, split as 101, 101
    // and 51.
    struct Case {
        int points;
        bool filled;
        Kinds elements;
    };
    // A complex header (type 14) has no vertices of its own; its line strings follow it.
    const Case cases[] = {
        {1, false, {{3, 2}}},
        {2, false, {{4, 2}}},
        {101, false, {{4, 101}}},
        {102, false, {{4, 101}, {4, 2}}},
        {201, false, {{4, 101}, {4, 101}}},
        {202, false, {{4, 101}, {4, 101}, {4, 2}}},
        {1, true, {{3, 2}}},
        {2, true, {{6, 3}}},
        {100, true, {{6, 101}}},
        {101, true, {{14, 0}, {4, 101}, {4, 2}}},
        {102, true, {{14, 0}, {4, 101}, {4, 3}}},
        {250, true, {{14, 0}, {4, 101}, {4, 101}, {4, 51}}},
        {0, false, {}},
        {0, true, {}},
    };
    for (const Case& c : cases) {
        const ListPoints points(Numbered(c.points));
        const Bytes b = Written(
            [&](OutputStream& out) { return WritePolygon(out, DrawingState{}, points, c.filled); });
        Kinds got;
        std::size_t total = 0;
        for (const auto& e : exporttest::Elements(b)) {
            got.push_back({e.type, e.points.size()});
            total += e.bytes;
        }
        EXPECT_EQ(got, c.elements) << c.points << (c.filled ? " filled" : "");
        // Elements() stops quietly at bytes it cannot split, so only this sum shows that the whole
        // output was made of complete elements.
        EXPECT_EQ(total, b.size());
    }
}

TEST(ElementWriter, OnePointPolygonsAreLinesOfThatPoint) {
    const ListPoints one({{5, -7}});
    // Repeats of one point are treated as that single point. Even filled, they must give a line
    // with both ends on it and not a shape without extent.
    const ListPoints same({{5, -7}, {5, -7}, {5, -7}});
    for (const ListPoints* points : {&one, &same})
        for (bool filled : {false, true}) {
            const Bytes b = Written([&](OutputStream& out) {
                return WritePolygon(out, DrawingState{}, *points, filled);
            });
            const auto elements = exporttest::Elements(b);
            ASSERT_EQ(elements.size(), 1u);
            EXPECT_EQ(elements[0].type, 3);
            EXPECT_EQ(elements[0].points, (std::vector<std::pair<int, int>>{{5, -7}, {5, -7}}));
        }
}

TEST(ElementWriter, NoLastPieceEndsOnRepeatsOfItsFirstPoint) {
    // 101 distinct points, then the last one four times more: one line string of the
    // first 101, not a second of repeats.
    std::vector<DesignPoint> p = Numbered(101);
    for (int i = 0; i < 4; ++i)
        p.push_back(p.back());
    const ListPoints repeated(p);
    auto elements = exporttest::Elements(Written(
        [&](OutputStream& out) { return WritePolygon(out, DrawingState{}, repeated, false); }));
    ASSERT_EQ(elements.size(), 1u);
    // Cutting without regard to the repeats would leave a second piece of five vertices, all (100,
    // 200).
    EXPECT_EQ(elements[0].points.size(), 101u);

    // Filled, the boundary closes once on its first point.
    elements = exporttest::Elements(Written(
        [&](OutputStream& out) { return WritePolygon(out, DrawingState{}, repeated, true); }));
    ASSERT_EQ(elements.size(), 3u);
    // The repeats are dropped before the closing point is added, so the last piece holds just the
    // joining point and the first point of the boundary.
    EXPECT_EQ(elements[2].points, (std::vector<std::pair<int, int>>{{100, 200}, {0, 0}}));

    // A boundary that already ends on its first point is not closed again.
    std::vector<DesignPoint> closed = Numbered(150);
    closed.push_back(closed.front());
    const ListPoints ring(closed);
    elements = exporttest::Elements(
        Written([&](OutputStream& out) { return WritePolygon(out, DrawingState{}, ring, true); }));
    ASSERT_EQ(elements.size(), 3u);
    // The ring has 151 points and its end already equals its start: 101 vertices, then 50 more and
    // the joining one make 51. Closing it again would give 52.
    EXPECT_EQ(elements[2].points.size(), 51u);
    EXPECT_EQ(elements[2].points.back(), std::make_pair(0, 0));
}

TEST(ElementWriter, LineStringsShareTheirJoiningPoint) {
    const ListPoints points(Numbered(103));
    const Bytes lines = Written(
        [&](OutputStream& out) { return WritePolygon(out, DrawingState{}, points, false); });
    const auto strings = exporttest::Elements(lines);
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0].points.back(), strings[1].points.front());
    // Point 100 is in both strings, so the second holds points 100, 101 and 102. Without the
    // shared point the segment from 100 to 101 would be missing.
    EXPECT_EQ(strings[1].points.back(), std::make_pair(102, 204));
}

TEST(ElementWriter, ComplexShapeOnLiteralBytes) {
    DrawingState s;
    s.level = 5;
    s.colorIndex = 0x56;
    s.lineStyle = 2;
    std::vector<DesignPoint> p = Numbered(150);
    // The lowest x and y now lie in the first component, while the highest, (149, 298), lie in the
    // second. The header comes before both, so its range must be known from all the points before
    // anything is written.
    p[40] = {-9, -3};
    const ListPoints points(p);
    const Bytes b = Written([&](OutputStream& out) { return WritePolygon(out, s, points, true); });
    const auto elements = exporttest::Elements(b);
    ASSERT_EQ(elements.size(), 3u);
    // Header: 32 words, the attribute words from word 20, the fill linkage from word 24.
    EXPECT_EQ(WordAt(b, 0, 0), 0x0E05);
    EXPECT_EQ(WordAt(b, 0, 1), 30);
    EXPECT_EQ(WordAt(b, 0, 15), 4);
    EXPECT_EQ(WordAt(b, 0, 16), 0x0E00);
    EXPECT_EQ(WordAt(b, 0, 17), 0x5602);
    const std::size_t componentWords = (elements[1].bytes + elements[2].bytes) / 2;
    // The 13 header words after word 18 are counted with both components: 101 vertices take 423
    // words and 51 take 223, so the value is 13 + 646 = 659. Word 1 above covers the header alone.
    EXPECT_EQ(WordAt(b, 0, 18), 32 - 19 + componentWords);
    EXPECT_EQ(WordAt(b, 0, 19), 2);
    for (std::size_t w = 20; w < 24; ++w)
        EXPECT_EQ(WordAt(b, 0, w), 0) << w;
    const std::uint16_t linkage[8] = {0x1007, 0x0041, 0x0802, 0x0001, 0x0056, 0, 0, 0};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(WordAt(b, 0, 24 + i), linkage[i]) << i;
    // The header's range spans the whole boundary.
    EXPECT_EQ(exporttest::Int32At(b, 0, 2), static_cast<std::int32_t>(-9 ^ 0x80000000));
    EXPECT_EQ(exporttest::Int32At(b, 0, 4), static_cast<std::int32_t>(-3 ^ 0x80000000));
    EXPECT_EQ(exporttest::Int32At(b, 0, 8), static_cast<std::int32_t>(149 ^ 0x80000000));
    EXPECT_EQ(exporttest::Int32At(b, 0, 10), static_cast<std::int32_t>(298 ^ 0x80000000));
    // Components: line strings with the complex bit, no linkage, ending on the first point.
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(WordAt(b, elements[i].offset, 0), 0x0485) << i;
        EXPECT_EQ(WordAt(b, elements[i].offset, 16), 0x0600) << i;
        EXPECT_EQ(WordAt(b, elements[i].offset, 17), 0x5602) << i;
    }
    EXPECT_EQ(elements[1].points.back(), elements[2].points.front());
    EXPECT_EQ(elements[2].points.size(), 51u);
    EXPECT_EQ(elements[2].points.back(), std::make_pair(0, 0));
}

TEST(ElementWriter, AFilledBoundaryBeyondOneComplexShapeIsRefused) {
    // Numbered() never ends on its first point, so closing always adds one. With kMaxComplexPoints
    // - 1 points the closed boundary just reaches the limit, and with one more it passes it.
    for (std::size_t n : {kMaxComplexPoints - 1, kMaxComplexPoints}) {
        const ListPoints points(Numbered(static_cast<int>(n)));
        CComPtr<IStream> stream = exporttest::MemoryStream();
        OutputStream out(stream);
        // Closed on its first point the boundary takes one point more.
        const HRESULT want = n + 1 <= kMaxComplexPoints ? S_OK : E_INVALIDARG;
        EXPECT_EQ(WritePolygon(out, DrawingState{}, points, true), want) << n;
        // A refused boundary leaves no bytes, so the size must be checked before the header goes
        // out.
        EXPECT_EQ(Contents(stream).empty(), want != S_OK) << n;
        // The same OutputStream then takes the same points unfilled. An invalid argument does not
        // stick to the stream as a failed write does, and the limit concerns filled boundaries
        // only.
        EXPECT_EQ(WritePolygon(out, DrawingState{}, points, false), S_OK) << n;
    }
}

TEST(ElementWriter, RangeOfAPolygonIsTheExtentOfItsPoints) {
    // Lowest x, highest y, highest x and lowest y come from two different points, and the last
    // point lies inside, so a range taken from the first and last points alone would not match.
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
    // The 300 points need three line strings, each passed to the stream in one Write. In the first
    // case one whole element of 8 * 101 + 38 = 846 bytes is kept. In the second the stream answers
    // S_OK but takes only 100 bytes, which the writer must turn into STG_E_MEDIUMFULL by comparing
    // the counts.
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
            // The first failure is kept and returned by later writers, although this line has
            // nothing to do with the polygon. An element written after a torn one could not be
            // found by a reader.
            EXPECT_EQ(WriteLine(out, DrawingState{}, {0, 0}, {1, 1}), c.want) << c.name;
        }
        EXPECT_EQ(stream.bytes.size(), c.bytesKept) << c.name;
        // Counts the calls that reached the stream: one good and one failed in the first case, a
        // single short one in the second. More would mean that something was tried after the
        // failure.
        EXPECT_EQ(stream.writes, c.failFrom >= 0 ? c.failFrom + 1 : 1) << c.name;
        // `out` has left its scope, so the only reference remaining must be the test's own.
        EXPECT_EQ(stream.refs, 1u);
    }
}
