// Raster blocks in the picture: a node built on the host engine the way the filter places
// rasters (palette shifted by one, y flipped, scaled and moved), drawn by the SVG writer,
// rendered by rsvg-convert: the pixels show in their colours, index 0 of a transparent
// raster shows the page, and vectors are drawn over images. And dgnhost run on a design
// with a raster element and raster references to PNG files, unrotated and turned by their
// initial rotation: tree lists the raster blocks, svg draws them at their placement.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "dgn_builder.h"
#include "dgnhost_run.h"
#include "host_node.h"
#include "host/engine.h"
#include "picture.h"
#include "platform/atl/atlbase.h"
#include "platform/registry.h"
#include "svg_writer.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace dgnhosttest;

constexpr LONG kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

class RasterPicture : public HostNodeTest {
protected:
    // A raster placed as the filter places one: pixel (u, v) at (x1 + s u, y1 - s v).
    void Place(LONG width, LONG height, LONG bits, const std::vector<LONG>& palette,
               const std::vector<BYTE>& rows, LONG index, double x1, double y1, double s) {
        CComPtr<IVnRasterBlock> raster;
        ASSERT_EQ(raster.CoCreateInstance(u"KavEngine.VnRasterBlock"), S_OK);
        ASSERT_EQ(raster->CreateRasterStorage(width, height, bits, 0, 0, CComBSTR(u"None"),
                                              static_cast<LONG>(palette.size()), palette.data()),
                  S_OK);
        const LONG stride = (bits * width + 31) / 32 * 4;
        for (LONG y = 0; y < height; ++y)
            ASSERT_EQ(
                raster->AddScanline1(VN_RASTER_INDEX_8, y, 1, stride, rows.data() + y * stride),
                S_OK);
        CComVariant placed;
        ASSERT_EQ(node->AddChild(CComVariant(index), CComQIPtr<IDispatch>(raster), VARIANT_FALSE,
                                 &placed),
                  S_OK);
        CComQIPtr<IVnDescriptorNative> d(placed.pdispVal);
        ASSERT_TRUE(d);
        d->Scale(VN_PRE_MULTIPLY, 1.0, -1.0, 1.0);
        d->Scale(VN_PRE_MULTIPLY, s, s, 1.0);
        d->Translate(VN_PRE_MULTIPLY, x1, y1, 0.0);
        d->PutAttribute(CComBSTR(u"TransparentRaster"), CComVariant(true), 2);
        raster->EndObject();
    }

    bool Draw(Picture* picture, PageToPixels* map) {
        const std::string svg = dgntest::ProcessTempDir() + "raster.svg";
        const std::string png = dgntest::ProcessTempDir() + "raster.png";
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(svg.c_str(), "wb"),
                                                            std::fclose);
        dgnhost::SvgOptions options;
        options.width = 400;
        dgnhost::Failure failure;
        const bool written = out && dgnhost::WriteSvg(node, options, out.get(), &failure);
        out.reset();
        const bool drawn = written && Render(svg, png, picture) && ReadMapping(ReadFile(svg), map);
        fs::remove(svg);
        fs::remove(png);
        return drawn;
    }

};

TEST_F(RasterPicture, PixelsShowInTheirColoursUnderTheVectors) {
    // 8 bits: the host palette's entry 0 holds no colour of the design.
    Place(4, 2, 8, std::vector<LONG>{0, kRed, kBlue}, {1, 1, 2, 2, 2, 2, 0, 0}, 0, 1000, 2000, 100);
    // 1 bit, below the first: set bits green.
    Place(8, 1, 1, std::vector<LONG>{0, kGreen}, {0xF0, 0, 0, 0}, 1, 1000, 1700, 50);
    // A vector block with a black line across pixel (2, 0) of the first raster.
    CComPtr<IDispatch> created;
    node->CreateChild(CComVariant(2000), CComVariant(VN_VECTOR_BLOCK), VARIANT_FALSE, nullptr,
                      &created);
    CComQIPtr<IVnVectorBlock> vectors(created);
    ASSERT_TRUE(vectors);
    vectors->AppendDrawColor1(0, 0, 0);
    vectors->AppendPen(11); // 3 pixels at this width
    vectors->AppendLine(1200, 1950, 1300, 1950);
    vectors->EndObject();

    Picture picture;
    PageToPixels map;
    ASSERT_TRUE(Draw(&picture, &map));
    // Pixel centres: the renderer smooths images, so only they show a pixel's own colour.
    const struct {
        const char* what;
        double x, y;
        int r, g, b;
    } spots[] = {
        {"pixel (1, 0): red", 1150, 1950, 255, 0, 0},
        {"pixel (3, 0): blue", 1350, 1950, 0, 0, 255},
        {"pixel (1, 1): blue", 1150, 1850, 0, 0, 255},
        {"pixel (3, 1): index 0, the page", 1350, 1850, 255, 255, 255},
        {"the line over pixel (2, 0)", 1250, 1950, 0, 0, 0},
        {"1-bit pixel (1, 0): set", 1075, 1675, 0, 255, 0},
        {"1-bit pixel (6, 0): clear", 1325, 1675, 255, 255, 255},
    };
    for (const auto& s : spots) {
        const Rgba p = picture.At(map.X(s.x), map.Y(s.y));
        EXPECT_TRUE(Near(p, s.r, s.g, s.b)) << s.what << ": " << Text(p);
    }
    // The top row is drawn above the bottom one: y grows upward.
    EXPECT_LT(map.Y(1950), map.Y(1850));
}

// A 16 x 16 image of four quadrants: red top left, green top right, blue bottom left,
// yellow bottom right.
std::vector<std::uint8_t> Quadrants(const vnhost::PngText& text) {
    vnhost::RasterImage image;
    image.width = image.height = 16;
    image.bitsPerPixel = 8;
    image.stride = 16;
    image.palette = {kRed, kGreen, kBlue, 0xFFFF00};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.pixels.push_back(static_cast<BYTE>((y < 8 ? 0 : 2) + (x < 8 ? 0 : 1)));
    std::vector<unsigned char> file;
    EXPECT_TRUE(vnhost::EncodePng(image, text, &file));
    return file;
}

TEST(DgnhostRasters, ADesignsRastersAndReferencedImagesAreDrawnWhereTheyArePlaced) {
    const std::string dir = dgntest::ProcessTempDir() + "rasters/";
    fs::create_directories(dir);
    WriteFile(dir + "quadrants.png", Quadrants({}));
    WriteFile(dir + "turned.png", Quadrants({{"InitialRotation", "90"}}));
    // An 8-bit image of 4 x 3 pixels of 100 units at (0, 2000), its rows out of order:
    // index c shows design colour c - 1 (1 blue, 2 green in the default colour table). The
    // two images over the squares (1000, 1000)-(2599, 2599) and (3000, 1000)-(4599, 2599),
    // the second turned clockwise.
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(dgntest::RasterHeader(2, 4, 3, 100.0, {0, 2000, 0}).Level(1));
    d.Add(dgntest::RasterComponent(1, {3, 3, 2, 2}));
    d.Add(dgntest::RasterComponent(0, {2, 2, 3, 3}));
    d.Add(dgntest::RasterComponent(2, {2, 3, 2, 3})); // the last row places the image
    d.Add(dgntest::RasterReference(dir + "quadrants.png", 1000, 1000, 1599, 1599).Level(2));
    d.Add(dgntest::RasterReference(dir + "turned.png", 3000, 1000, 1599, 1599).Level(2));
    const std::string design = dir + "rasters.dgn";
    WriteFile(design, d.ToBytes());

    const Ran tree = RunDgnhost({"tree", design});
    ASSERT_EQ(tree.exitCode, 0) << tree.err;
    for (const char* shown :
         {"[BSTR \"Raster 0\"] RasterBlock", "[BSTR \"Raster 1\"] RasterBlock",
          "[BSTR \"Raster 2\"] RasterBlock", "@\"BlockName\" (2) = BSTR \"Image\"",
          "@\"BlockName\" (2) = BSTR \"quadrants.png\"", "@\"BlockName\" (2) = BSTR \"turned.png\"",
          "Rotate(0, 270, 0, 0, 1)"})
        EXPECT_NE(tree.out.find(shown), std::string::npos) << shown;
    EXPECT_EQ(tree.out.find("Raster 3"), std::string::npos);

    const std::string svg = dir + "rasters.svg";
    const std::string png = dir + "rasters.png";
    const Ran drawn = RunDgnhost({"svg", "--width", "920", design, "-o", svg});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    Picture picture;
    PageToPixels map;
    ASSERT_TRUE(Render(svg, png, &picture));
    ASSERT_TRUE(ReadMapping(ReadFile(svg), &map));
    // Pixel centres, away from the edges the renderer smooths.
    const struct {
        const char* what;
        double x, y;
        int r, g, b;
    } spots[] = {
        {"element pixel (0, 0): blue", 50, 1950, 0, 0, 255},
        {"element pixel (3, 0): green", 350, 1950, 0, 255, 0},
        {"element pixel (0, 1): green", 50, 1850, 0, 255, 0},
        {"element pixel (3, 1): blue", 350, 1850, 0, 0, 255},
        {"element pixel (0, 2): blue", 50, 1750, 0, 0, 255},
        {"element pixel (1, 2): green", 150, 1750, 0, 255, 0},
        {"image top left: red", 1400, 2200, 255, 0, 0},
        {"image top right: green", 2200, 2200, 0, 255, 0},
        {"image bottom left: blue", 1400, 1400, 0, 0, 255},
        {"image bottom right: yellow", 2200, 1400, 255, 255, 0},
        {"turned image top right: red", 4100, 2100, 255, 0, 0},
        {"turned image bottom right: green", 4100, 1300, 0, 255, 0},
        {"turned image top left: blue", 3300, 2100, 0, 0, 255},
        {"turned image bottom left: yellow", 3300, 1300, 255, 255, 0},
        {"between the images: the page", 2800, 1800, 255, 255, 255},
    };
    for (const auto& s : spots) {
        const Rgba p = picture.At(map.X(s.x), map.Y(s.y));
        EXPECT_TRUE(Near(p, s.r, s.g, s.b)) << s.what << ": " << Text(p);
    }
    fs::remove_all(dir);
}

} // namespace
