// dgnhost svg on the showcase design, rendered by rsvg-convert and looked at pixel by pixel:
// the known elements at their places in their colours, holes open, the right way up.
#include <gtest/gtest.h>

#include <filesystem>

#include "dgnhost_run.h"
#include "picture.h"
#include "showcase_layout.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace dgnhosttest;
using showcase::Spot;

// The showcase drawn once for the tests of this file.
struct Drawn {
    Ran ran;
    std::string svg;
    Picture picture;
    PageToPixels map;
    bool rendered = false;
    bool mapped = false;
};

const Drawn& Showcase() {
    static const Drawn drawn = [] {
        Drawn d;
        const std::string svgPath = dgntest::ProcessTempDir() + "showcase.svg";
        const std::string pngPath = dgntest::ProcessTempDir() + "showcase.png";
        d.ran = RunDgnhost({"svg", DGN_SHOWCASE, "-o", svgPath});
        d.svg = ReadFile(svgPath);
        d.rendered = d.ran.exitCode == 0 && Render(svgPath, pngPath, &d.picture);
        d.mapped = ReadMapping(d.svg, &d.map);
        fs::remove(svgPath);
        fs::remove(pngPath);
        return d;
    }();
    return drawn;
}

class ShowcasePicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Showcase().ran.exitCode, 0) << Showcase().ran.err;
        ASSERT_TRUE(Showcase().rendered);
        ASSERT_TRUE(Showcase().mapped);
    }
    const Picture* picture = &Showcase().picture;
    const PageToPixels& map = Showcase().map;
    const std::string* svg = &Showcase().svg;
    Rgba At(Spot s) const { return picture->At(map.X(s.x), map.Y(s.y)); }
};

TEST_F(ShowcasePicture, IsTheRequestedWidthWithTheSheetInsideAndAWhitePage) {
    EXPECT_EQ(picture->width, 1600);
    // The sheet's corners fall inside the picture, with a margin.
    for (Spot corner : {Spot{0, 0}, Spot{showcase::kSheetWidth, showcase::kSheetHeight}}) {
        EXPECT_GT(map.X(corner.x), 0);
        EXPECT_LT(map.X(corner.x), picture->width - 1);
        EXPECT_GT(map.Y(corner.y), 0);
        EXPECT_LT(map.Y(corner.y), picture->height - 1);
    }
    EXPECT_TRUE(Near(picture->At(3, 3), 255, 255, 255, 0)) << Text(picture->At(3, 3));
}

TEST_F(ShowcasePicture, AreasAreFilledInTheirColoursAndTheHoleIsOpen) {
    const struct {
        const char* what;
        Spot at;
        int r, g, b;
    } spots[] = {
        {"red square", showcase::kRedSquareCentre, 255, 0, 0},
        {"cyan complex shape", showcase::kComplexInside, 0, 255, 255},
        {"orange cell around its hole", showcase::kHoleCellSolid, 255, 127, 0},
        {"the hole", showcase::kHoleCentre, 255, 255, 255},
        {"yellow circle", showcase::kYellowCircleCentre, 255, 255, 0},
        {"hatched square between its lines", {39000, 43000}, 255, 255, 255},
    };
    for (const auto& s : spots)
        EXPECT_TRUE(Near(At(s.at), s.r, s.g, s.b)) << s.what << ": " << Text(At(s.at));
}

TEST_F(ShowcasePicture, LinesAreDrawnAtTheirPlaces) {
    // The darkest pixel across the frame's bottom edge, at its middle.
    const long x = map.X(showcase::kFrameBottomMiddle.x);
    const long y = map.Y(showcase::kFrameBottomMiddle.y);
    int darkest = 255;
    for (long dy = -2; dy <= 2; ++dy)
        darkest = std::min(darkest, picture->At(x, y + dy).g);
    EXPECT_LT(darkest, 100);
    // Green hatch lines cross the hatched square.
    int green = 0;
    for (long px = map.X(showcase::kHatchedLow.x); px < map.X(showcase::kHatchedHigh.x); ++px) {
        const Rgba p = picture->At(px, map.Y(43000));
        green += p.g > 150 && p.r < 100 && p.b < 100;
    }
    EXPECT_GE(green, 10);
    // The title in colour 0 (white) is drawn dark on the white page.
    int dark = 0;
    for (long px = map.X(showcase::kTitleOrigin.x); px < map.X(showcase::kTitleOrigin.x + 20000);
         ++px)
        for (long py = map.Y(showcase::kTitleOrigin.y + 4000); py < map.Y(showcase::kTitleOrigin.y);
             ++py)
            dark += picture->At(px, py).r < 80;
    EXPECT_GT(dark, 50);
}

TEST_F(ShowcasePicture, IsTheRightWayUp) {
    // The red square lies high on the sheet and the yellow circle low: counted in the
    // picture itself, without the mapping.
    double redRows = 0, red = 0, yellowRows = 0, yellow = 0;
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x) {
            const Rgba p = picture->At(x, y);
            if (Near(p, 255, 0, 0, 10)) redRows += y, ++red;
            if (Near(p, 255, 255, 0, 10)) yellowRows += y, ++yellow;
        }
    ASSERT_GT(red, 1000);
    ASSERT_GT(yellow, 1000);
    EXPECT_LT(redRows / red, picture->height / 2.0);
    EXPECT_GT(yellowRows / yellow, picture->height / 2.0);
    // And on the left: the red square is in the left third.
    EXPECT_LT(map.X(showcase::kRedSquareCentre.x), picture->width / 3);
}

TEST_F(ShowcasePicture, LevelsAreGroupsNamedAfterThem) {
    for (const char* name : {"Frame", "Lines", "Areas", "Curves", "Text", "Cells"})
        EXPECT_NE(svg->find(std::string("inkscape:label=\"") + name + "\""), std::string::npos)
            << name;
    EXPECT_NE(svg->find("stroke-dasharray"), std::string::npos);      // the dashed and dotted lines
    EXPECT_NE(svg->find("fill-rule=\"evenodd\""), std::string::npos); // the cell with a hole
}

TEST(DgnhostSvg, ARotatedViewTurnsThePicture) {
    const std::string svgPath = dgntest::ProcessTempDir() + "rotated.svg";
    const std::string pngPath = dgntest::ProcessTempDir() + "rotated.png";
    const Ran r =
        RunDgnhost({"svg", "--view", "rotated", "--width", "800", DGN_SHOWCASE, "-o", svgPath});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture picture;
    ASSERT_TRUE(Render(svgPath, pngPath, &picture));
    fs::remove(svgPath);
    fs::remove(pngPath);
    EXPECT_EQ(picture.width, 800);
    // The sheet turned by 30 degrees is taller for its width than the sheet itself.
    const double sheet = double(showcase::kSheetHeight) / showcase::kSheetWidth;
    EXPECT_GT(double(picture.height) / picture.width, sheet + 0.1);
    // Its red square is still there.
    long red = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            red += Near(picture.At(x, y), 255, 0, 0, 10);
    EXPECT_GT(red, 500);
}

} // namespace
