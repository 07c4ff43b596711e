// A filled element carries the line colour in its symbology and the fill colour in its
// fill linkage; the fill colour follows the line colour until the host sets one. A round
// trip through the import, which sets both for every filled element, keeps both.
#include <functional>
#include <utility>

#include "vector_sink_fixture.h"

namespace {

// Word 17's colour, and the fill linkage's colour (0 when none), of a filled triangle.
std::pair<int, int> ColoursOfTriangle(IVnSaveVectorData* sink, const exporttest::Bytes& before,
                                      const std::function<exporttest::Bytes()>& afterSeed) {
    const LONG triangle[6] = {0, 0, 9, 0, 9, 9};
    EXPECT_EQ(sink->AppendPolygon(3, triangle, TRUE), S_OK);
    const exporttest::Bytes b = afterSeed();
    const std::size_t at = before.size();
    constexpr std::size_t kLinkageColourWord = 19 + 4 * 4 + 4;
    return {exporttest::WordAt(b, at, 17) >> 8, exporttest::WordAt(b, at, kLinkageColourWord)};
}

} // namespace

TEST_F(VectorSinkTest, FilledElementsCarryTheLineColourAndTheFillColour) {
    StartSink();
    auto after = [&] { return AfterSeed(); };
    sink->AppendDrawColor2(5);
    EXPECT_EQ(ColoursOfTriangle(sink, AfterSeed(), after), std::make_pair(5, 5));
    sink->AppendFillColor2(9);
    EXPECT_EQ(ColoursOfTriangle(sink, AfterSeed(), after), std::make_pair(5, 9));
    sink->AppendDrawColor1(0, 255, 0); // index 2; the fill colour stays
    EXPECT_EQ(ColoursOfTriangle(sink, AfterSeed(), after), std::make_pair(2, 9));
    sink->AppendFillColor1(255, 0, 0); // index 3
    EXPECT_EQ(ColoursOfTriangle(sink, AfterSeed(), after), std::make_pair(2, 3));
    // Unfilled elements take the line colour only.
    const std::size_t at = AfterSeed().size();
    EXPECT_EQ(sink->AppendLine(0, 0, 1, 1), S_OK);
    EXPECT_EQ(exporttest::WordAt(AfterSeed(), at, 17) >> 8, 2);
}
