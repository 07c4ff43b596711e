// dgnhost svg on the showcase design, rendered by rsvg-convert and looked at pixel by pixel:
// the known elements at their places in their colours, holes open, the right way up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "dgn_builder.h"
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

TEST(DgnhostSvg, SharedCellsAreDrawnWhereTheirInstancesPlaceThem) {
    // A green square defined at the origin, placed as it stands, turned by 45 degrees, and
    // under a colour override in red; nothing is drawn where it is defined.
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    d.AddGroup(dgntest::SharedCellDefinition("BOX"),
               {dgntest::Shape2D({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}})
                    .Level(1)
                    .Linkage(dgntest::FillColorLinkage(2))});
    dgntest::CellPlacement plain, turned, red;
    plain.origin = {3000, 0, 0};
    const double c = std::sqrt(0.5);
    turned.origin = {0, 3000, 0};
    turned.matrix = {c, -c, 0, c, c, 0, 0, 0, 1};
    red.origin = {3000, 3000, 0};
    red.flags = dgntest::kCellColorOverride;
    for (const auto& p : {plain, turned, red})
        d.Add(dgntest::SharedCellInstance("BOX", p).Level(1).Symbology(3));
    const std::string dgnPath = dgntest::ProcessTempDir() + "shared-cells.dgn";
    const std::string svgPath = dgntest::ProcessTempDir() + "shared-cells.svg";
    const std::string pngPath = dgntest::ProcessTempDir() + "shared-cells.png";
    dgnhosttest::WriteFile(dgnPath, d.ToBytes());
    const Ran r = RunDgnhost({"svg", "-q", "--width", "800", dgnPath, "-o", svgPath});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    PageToPixels map;
    ASSERT_TRUE(ReadMapping(ReadFile(svgPath), &map));
    Picture picture;
    ASSERT_TRUE(Render(svgPath, pngPath, &picture));
    for (const std::string& path : {dgnPath, svgPath, pngPath})
        fs::remove(path);
    auto at = [&](double x, double y) { return picture.At(map.X(x), map.Y(y)); };
    EXPECT_TRUE(Near(at(3500, 500), 0, 255, 0)) << Text(at(3500, 500));
    EXPECT_TRUE(Near(at(0, 3707), 0, 255, 0)) << Text(at(0, 3707)); // the turned one's centre
    EXPECT_TRUE(Near(at(600, 3100), 255, 255, 255)) << Text(at(600, 3100)); // its corner cut off
    EXPECT_TRUE(Near(at(3500, 3500), 255, 0, 0)) << Text(at(3500, 3500));
    EXPECT_TRUE(Near(at(500, 500), 255, 255, 255)) << Text(at(500, 500)); // where it is defined
}

// A filled shape, complex shape, circle and grouped-hole cell side by side, each edged in
// red (colour 3) and filled green (colour 2) by its linkage, in a design whose view-fill
// element shows the fills of the active view or not.
dgntest::Design FilledKinds(bool fillShown) {
    using dgntest::Point2;
    auto square = [](Point2 low, std::int32_t side) {
        return std::vector<Point2>{{low.x, low.y},
                                   {low.x + side, low.y},
                                   {low.x + side, low.y + side},
                                   {low.x, low.y + side},
                                   {low.x, low.y}};
    };
    auto pen = [](dgntest::Element e) { return e.Level(1).Symbology(3, 6); };
    const auto fill = dgntest::FillColorLinkage(2);
    dgntest::HeaderOptions options;
    options.activeView = 1;
    dgntest::Design d;
    d.Add(dgntest::DesignHeader(options));
    d.Add(dgntest::ViewFill(fillShown ? 0x01 : 0x00));
    d.Add(pen(dgntest::Shape2D(square({0, 0}, 1000))).Linkage(fill));
    d.AddGroup(pen(dgntest::ComplexShapeHeader(2)).Linkage(fill),
               {pen(dgntest::Line2D({2000, 0}, {3000, 0})),
                pen(dgntest::LineString2D({{3000, 0}, {3000, 1000}, {2000, 1000}, {2000, 0}}))});
    d.Add(pen(dgntest::Ellipse2D(4500, 500, 500, 500)).Linkage(fill));
    d.AddGroup(pen(dgntest::CellHeader2D("HOLES", {6000, 0})).Hole(),
               {pen(dgntest::Shape2D(square({6000, 0}, 1000))).Linkage(fill),
                pen(dgntest::Shape2D(square({6300, 300}, 400))).Hole()});
    return d;
}

TEST(DgnhostSvg, WithTheViewsFillOffFilledElementsAreOutlines) {
    // Each kind's inside is white with the fill off, its left edge red: the outline in the
    // element's line colour. With the fill on the inside is green. The hole of the cell
    // stays open either way.
    const struct {
        const char* what;
        double insideX, edgeX;
    } kinds[] = {
        {"shape", 500, 0},
        {"complex shape", 2500, 2000},
        {"circle", 4500, 4000},
        {"grouped-hole cell", 6150, 6000},
    };
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "fill on" : "fill off");
        const std::string dgnPath = dgntest::ProcessTempDir() + "view-fill.dgn";
        const std::string svgPath = dgntest::ProcessTempDir() + "view-fill.svg";
        const std::string pngPath = dgntest::ProcessTempDir() + "view-fill.png";
        dgnhosttest::WriteFile(dgnPath, FilledKinds(shown).ToBytes());
        const Ran r = RunDgnhost({"svg", "-q", "--width", "800", dgnPath, "-o", svgPath});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        PageToPixels map;
        ASSERT_TRUE(ReadMapping(ReadFile(svgPath), &map));
        Picture picture;
        ASSERT_TRUE(Render(svgPath, pngPath, &picture));
        for (const std::string& path : {dgnPath, svgPath, pngPath})
            fs::remove(path);
        auto at = [&](double x, double y) { return picture.At(map.X(x), map.Y(y)); };
        for (const auto& k : kinds) {
            const Rgba inside = at(k.insideX, 500);
            if (shown) {
                EXPECT_TRUE(Near(inside, 0, 255, 0)) << k.what << ": " << Text(inside);
                continue;
            }
            EXPECT_TRUE(Near(inside, 255, 255, 255)) << k.what << ": " << Text(inside);
            // A red pixel within a few pixels of the edge.
            bool red = false;
            for (long dx = -3; dx <= 3; ++dx)
                red = red || Near(picture.At(map.X(k.edgeX) + dx, map.Y(500)), 255, 0, 0);
            EXPECT_TRUE(red) << k.what;
        }
        EXPECT_TRUE(Near(at(6500, 500), 255, 255, 255)) << "the hole: " << Text(at(6500, 500));
    }
}

TEST(DgnhostSvg, TheMapSheetsDefinitionsAreNotDrawnWhereTheyAreDefined) {
    // mapsheet-a keeps 206 shared-cell definitions in coordinates near 0; drawn where they
    // stood they stretched the picture far beyond the sheet (x from about 19,000,000).
    const fs::path sample = fs::path(DGN_SAMPLES_DIR) / "mapsheet-a-2d.dgn";
    std::error_code ec;
    if (!fs::exists(sample, ec)) GTEST_SKIP() << "no sample at " << sample;
    const std::string svgPath = dgntest::ProcessTempDir() + "mapsheet-a.svg";
    const Ran r = RunDgnhost({"svg", "-q", sample.string(), "-o", svgPath});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string svg = ReadFile(svgPath);
    fs::remove(svgPath);
    const std::string key = "data-extent=\"";
    const std::size_t at = svg.find(key);
    ASSERT_NE(at, std::string::npos);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    ASSERT_EQ(
        std::sscanf(svg.c_str() + at + key.size(), "%lf %lf %lf %lf", &minX, &minY, &maxX, &maxY),
        4);
    EXPECT_GT(minX, 19000000);
    EXPECT_GT(minY, 258000000);
    EXPECT_LT(maxX - minX, 6500000);
}

} // namespace
