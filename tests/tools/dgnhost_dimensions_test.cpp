// dgnhost svg on the sheet with one dimension of each of the fourteen kinds, rendered by
// rsvg-convert and looked at pixel by pixel: each kind's lines, arcs and terminators in
// the dimension colour where its layout puts them, its texts in their boxes, the spots
// inside its drawing bare.
#include <gtest/gtest.h>

#include <filesystem>

#include "dgnhost_run.h"
#include "dimension_kinds.h"
#include "picture.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace dgnhosttest;
using dimkinds::Spot;

struct Drawn {
    Ran ran;
    Picture picture;
    PageToPixels map;
    bool rendered = false;
    bool mapped = false;
};

// The sheet written by the test kit and drawn once for the tests of this file.
const Drawn& Sheet() {
    static const Drawn drawn = [] {
        Drawn d;
        const std::string dgnPath = dgntest::ProcessTempDir() + "dimension-kinds.dgn";
        const std::string svgPath = dgntest::ProcessTempDir() + "dimension-kinds.svg";
        const std::string pngPath = dgntest::ProcessTempDir() + "dimension-kinds.png";
        WriteFile(dgnPath, dimkinds::Design().PadToBlock().ToBytes());
        d.ran = RunDgnhost({"svg", "-q", dgnPath, "-o", svgPath});
        const std::string svg = ReadFile(svgPath);
        d.rendered = d.ran.exitCode == 0 && Render(svgPath, pngPath, &d.picture);
        d.mapped = ReadMapping(svg, &d.map);
        fs::remove(dgnPath);
        fs::remove(svgPath);
        fs::remove(pngPath);
        return d;
    }();
    return drawn;
}

// The colour index 1 of the default colour table.
bool Blue(const Rgba& p) {
    return p.a == 255 && p.b > 150 && p.r < 140 && p.g < 140;
}
bool White(const Rgba& p) {
    return Near(p, 255, 255, 255, 8);
}

class DimensionKindsPicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Sheet().ran.exitCode, 0) << Sheet().ran.err;
        ASSERT_TRUE(Sheet().rendered);
        ASSERT_TRUE(Sheet().mapped);
    }
    const Picture& picture = Sheet().picture;
    const PageToPixels& map = Sheet().map;

    // The pixels within `radius` of the spot that pass the test.
    template <class Test> int Around(Spot s, long radius, Test test) const {
        int n = 0;
        for (long dy = -radius; dy <= radius; ++dy)
            for (long dx = -radius; dx <= radius; ++dx)
                n += test(picture.At(map.X(s.x) + dx, map.Y(s.y) + dy));
        return n;
    }
    int BlueIn(const dimkinds::TextBox& box) const {
        int n = 0;
        for (long y = map.Y(box.high.y); y <= map.Y(box.low.y); ++y)
            for (long x = map.X(box.low.x); x <= map.X(box.high.x); ++x)
                n += Blue(picture.At(x, y));
        return n;
    }
};

TEST_F(DimensionKindsPicture, TheSheetFitsThePicture) {
    EXPECT_EQ(picture.width, 1600);
    for (Spot corner : {Spot{0, 0}, Spot{dimkinds::kSheetWidth, dimkinds::kSheetHeight}}) {
        EXPECT_GT(map.X(corner.x), 0);
        EXPECT_LT(map.X(corner.x), picture.width - 1);
        EXPECT_GT(map.Y(corner.y), 0);
        EXPECT_LT(map.Y(corner.y), picture.height - 1);
    }
}

TEST_F(DimensionKindsPicture, EveryKindIsDrawnWhereItsLayoutPutsIt) {
    for (const auto& kind : dimkinds::Layout()) {
        SCOPED_TRACE(std::to_string(kind.kind) + " " + kind.name);
        for (const Spot& s : kind.inked)
            EXPECT_GT(Around(s, 2, Blue), 0) << "no dimension line at " << s.x << ", " << s.y;
        EXPECT_EQ(Around(kind.blank, 1, White), 9)
            << "not bare at " << kind.blank.x << ", " << kind.blank.y;
        for (const auto& box : kind.texts)
            EXPECT_GE(BlueIn(box), 8) << "no text " << box.text;
    }
}

TEST_F(DimensionKindsPicture, WaitingDimensionsAreDrawnAtTheirTargets) {
    // The linear dimension and the note name elements read after them: drawn at the end
    // of the read, they reach those elements' points (the linear one's witness lines start
    // just above its line, the note's arrowhead sits on its line's end).
    const Spot lineStart{3000, 30000 + 8000}, noteTip{120000 + 4000, 6000};
    EXPECT_GT(Around({lineStart.x, lineStart.y + 1000}, 2, Blue), 0);
    EXPECT_GT(Around(noteTip, 2, Blue), 0);
}

} // namespace
