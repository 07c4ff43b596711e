// The dimension point resolver: plain points, and each kind of associative point against
// the association table, with the records too short for what they are asked.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dgn_builder.h"
#include "dgn_parser.h"
#include "dimension_element.h"

namespace {

using dgntest::AssocPoint;
using dgntest::DimPoint;
using dgntest::PlainPoint;

// Fills a parser's association table by hand and asks it to resolve single dimension points, so
// neither a design nor a drawing is needed. `Record` turns the builder's point into the form the
// resolver takes, and `Table` owns the parser and adds the records. One table serves all the
// cases, each of which names an ID, a kind of association and its data words. The last test leaves
// the resolver aside and checks how point records are read from an element that is too short.
DgnDimensionPoint Record(const DimPoint& p) {
    DgnDimensionPoint out;
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    out.offset = p.offset;
    out.stringOffset = p.stringOffset;
    out.flags = p.flags;
    return out;
}

struct Table {
    CDgnParser parser;
    // The coordinates come as triples, and an empty list is a valid record of no points. A failed
    // ASSERT here returns from `Add` alone; the calling test runs on.
    void Add(std::uint32_t id, std::uint32_t type, const std::vector<std::int32_t>& xyz) {
        ASSERT_EQ(parser.AddAssocRecord3D(id, type, static_cast<int>(xyz.size() / 3), xyz.data()),
                  1);
    }
};

// Angles in arc records and data words count 360000 to the degree.
constexpr std::int32_t kDegree = 360000;

TEST(DimensionPoints, ResolverKinds) {
    Table t;
    // Vertex numbers start at 0 and are the sum of the data word's two halves: 2 + 3 = 5 is the
    // last vertex here and one past the end of record 2.
    t.Add(1, DGN_TYPE_LINE_STRING, {0, 0, 0, 1, 1, 0, 2, 2, 0, 3, 3, 0, 4, 4, 0, 5, 5, 7});
    t.Add(2, DGN_TYPE_LINE_STRING, {0, 0, 0, 1, 1, 0, 2, 2, 0, 3, 3, 0, 4, 4, 0});
    t.Add(10, DGN_TYPE_LINE, {0, 0, 9, 100, 100, 9});
    t.Add(11, DGN_TYPE_LINE, {0, 100, 0, 100, 0, 0});
    t.Add(12, DGN_TYPE_LINE_STRING, {0, 100, 0, 100, 0, 0});
    t.Add(13, DGN_TYPE_LINE, {10, 0, 0, 110, 100, 0});   // parallel to 10
    t.Add(14, DGN_TYPE_LINE, {50, 50, 0, 200, 200, 0});  // collinear with 10, overlapping
    t.Add(15, DGN_TYPE_LINE, {200, 0, 0, 300, -100, 0}); // would cross 10 only if extended
    t.Add(16, DGN_TYPE_LINE, {0, 100, 0});               // a line record of one point
    // The third triple holds the start and end angles. The second one is an end and not a sweep:
    // 180 degrees gives (-100, 0), where 90 + 180 would give (0, -50).
    t.Add(20, DGN_TYPE_ARC, {0, 0, 0, 100, 50, 0, 90 * kDegree, 180 * kDegree, 0});
    t.Add(21, DGN_TYPE_ELLIPSE, {10, 20, 30, 100, 50, 0});
    t.Add(22, DGN_TYPE_CELL_HEADER, {7, 8, 9});
    t.Add(30, DGN_TYPE_LINE, {0, 0, 0, 100, 200, 0});
    // The difference between the ends is 2^32 - 1, too large for 32 bits. A fraction of 2147483647
    // must land exactly on the far end, so it has to count as 1; dividing by 2^31 would stop about
    // 2 units short.
    t.Add(31, DGN_TYPE_LINE, {INT32_MIN, INT32_MIN, 0, INT32_MAX, INT32_MAX, 0});
    t.Add(40, DGN_TYPE_SHAPE, {});

    const std::int32_t half = 1073741824, one = 2147483647;
    struct Case {
        const char* name;
        DimPoint point;
        int resolved;
        double x, y, z;
    } const cases[] = {
        {"a plain point", PlainPoint(1, -2, 3), 1, 1, -2, 3},
        {"an unknown ID", AssocPoint(99, 1, 0), 0, 0, 0, 0},
        {"vertex 2 + 3 of six", AssocPoint(1, 1, 2 | 3 << 16), 1, 5, 5, 7},
        {"vertex 2 + 3 of five", AssocPoint(2, 1, 2 | 3 << 16), 0, 0, 0, 0},
        {"vertex halves that add past 16 bits", AssocPoint(1, 1, -1), 0, 0, 0, 0},
        {"two crossing lines", AssocPoint(10, 2, 11), 1, 50, 50, 9},
        {"a line and a line string", AssocPoint(10, 2, 12), 0, 0, 0, 0},
        {"parallel lines", AssocPoint(10, 2, 13), 0, 0, 0, 0},
        {"collinear overlapping lines", AssocPoint(10, 2, 14), 0, 0, 0, 0},
        {"lines that do not reach each other", AssocPoint(10, 2, 15), 0, 0, 0, 0},
        {"a second element that is not there", AssocPoint(10, 2, 99), 0, 0, 0, 0},
        {"a line record of one point", AssocPoint(10, 2, 16), 0, 0, 0, 0},
        {"arc at the data word's angle", AssocPoint(20, 3, 90 * kDegree, 0), 1, 0, 50, 0},
        {"arc centre", AssocPoint(20, 3, 0, 1), 1, 0, 0, 0},
        {"arc start", AssocPoint(20, 3, 0, 2), 1, 0, 50, 0},
        {"arc at its second angle", AssocPoint(20, 3, 0, 3), 1, -100, 0, 0},
        {"arc key point 4", AssocPoint(20, 3, 0, 4), 0, 0, 0, 0},
        {"ellipse at an angle", AssocPoint(21, 3, 0, 0), 1, 110, 20, 30},
        {"ellipse start: it holds no angles", AssocPoint(21, 3, 0, 2), 0, 0, 0, 0},
        {"cell at an angle: it holds no axes", AssocPoint(22, 3, 0, 0), 0, 0, 0, 0},
        {"cell centre", AssocPoint(22, 3, 0, 1), 1, 7, 8, 9},
        {"half way along a line", AssocPoint(30, 6, half), 1, 50, 100, 0},
        {"back from a line's start", AssocPoint(30, 6, -half), 1, -50, -100, 0},
        {"the whole of the widest line", AssocPoint(31, 6, one), 1, INT32_MAX, INT32_MAX, 0},
        {"a fraction of one point", AssocPoint(22, 6, half), 0, 0, 0, 0},
        {"origin", AssocPoint(30, 7), 1, 0, 0, 0},
        {"origin of a record without points", AssocPoint(40, 7), 0, 0, 0, 0},
        {"vertex of a record without points", AssocPoint(40, 1), 0, 0, 0, 0},
        {"an unknown association kind", AssocPoint(30, 4), 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        double q[3] = {0, 0, 0};
        // The result is asserted, so the first wrong one ends the test. For unresolved points the
        // coordinates are not looked at, and the zeros in those rows are fillers.
        ASSERT_EQ(t.parser.ResolveDimensionPoint(Record(c.point), q), c.resolved) << c.name;
        if (!c.resolved) continue;
        EXPECT_NEAR(q[0], c.x, 1e-6) << c.name;
        EXPECT_NEAR(q[1], c.y, 1e-6) << c.name;
        EXPECT_NEAR(q[2], c.z, 1e-6) << c.name;
    }
}

TEST(DimensionPoints, RecordsAreReadInsideTheElement) {
    // Byte 49 names more points than the element holds: only whole records count.
    dgntest::DimensionSpec s;
    s.points = {PlainPoint(1, 2, 3, 4), PlainPoint(5, 6, 7, 8)};
    s.pointCount = 9;
    const std::vector<std::uint8_t> bytes = dgntest::Dimension(s).ToBytes();
    const DgnDimensionView d(DgnElementView(bytes.data(), bytes.size() / 2, bytes.size() / 2));
    EXPECT_EQ(d.DeclaredPointCount(), 9u);
    EXPECT_EQ(d.PointCount(), 2);
    EXPECT_EQ(d.Point(1).z, 7);
    EXPECT_EQ(d.Point(1).offset, 8);
    // One word less is enough to lose the second record, since a partly held record does not
    // count.
    const DgnDimensionView cut(DgnElementView(bytes.data(), (bytes.size() - 2) / 2, 0));
    EXPECT_EQ(cut.PointCount(), 1);
    EXPECT_EQ(cut.Point(1).x, 0); // outside: an empty record
}

} // namespace
