// dgnhost with a font resource: the test kit's sample font named by --set FontFileName,
// a design's text drawn in it (its filled "O" with an open hole), as rsvg-convert renders
// the picture; without the setting the same text is drawn in the built-in font.
#include <gtest/gtest.h>

#include <filesystem>

#include "dgn_builder.h"
#include "dgnhost_run.h"
#include "font_builder.h"
#include "picture.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace dgnhosttest;

// "O" in red (colour 3) and font 1, 6,000 units high and wide, its origin at (10000,
// 10000), inside a frame that fixes the picture's extent. In the sample font (references
// 600 units) its ring runs from x 0 to 100 font units, 1,000 design units here, around a
// hole; font units (50, 300) lie on the ring, (200, 300) in the hole.
constexpr int kOrigin = 10000;
constexpr int kSize = 6000;
const dgntest::Point2 kOnRing = {kOrigin + 500, kOrigin + 3000};
const dgntest::Point2 kInHole = {kOrigin + 2000, kOrigin + 3000};

std::vector<std::uint8_t> RedO() {
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(dgntest::LineString2D({{0, 0}, {30000, 0}, {30000, 30000}, {0, 30000}, {0, 0}}));
    const auto mult = static_cast<std::int32_t>(kSize / 0.006);
    d.Add(dgntest::Text2D({kOrigin, kOrigin}, "O", 0.0, mult, mult, 1).Symbology(3));
    return d.ToBytes();
}

struct Drawn {
    Ran ran;
    Picture picture;
    PageToPixels map;
    bool rendered = false;
    Rgba At(dgntest::Point2 p) const { return picture.At(map.X(p.x), map.Y(p.y)); }
};

Drawn Draw(const std::vector<std::string>& options) {
    const std::string dir = dgntest::ProcessTempDir();
    const std::string design = dir + "red-o.dgn", svg = dir + "red-o.svg", png = dir + "red-o.png";
    WriteFile(design, RedO());
    std::vector<std::string> args = {"svg", "-q", design, "-o", svg};
    args.insert(args.end(), options.begin(), options.end());
    Drawn d;
    d.ran = RunDgnhost(args);
    d.rendered =
        d.ran.exitCode == 0 && Render(svg, png, &d.picture) && ReadMapping(ReadFile(svg), &d.map);
    for (const std::string& f : {design, svg, png})
        fs::remove(f);
    return d;
}

TEST(DgnhostFont, TextIsDrawnInTheFontThatFontFileNameNames) {
    const std::string font = dgntest::ProcessTempDir() + "sample.rsc";
    WriteFile(font, dgntest::SampleFont(10, {1}).ToBytes());

    const Drawn inFont = Draw({"--set", "FontFileName=" + font});
    ASSERT_EQ(inFont.ran.exitCode, 0) << inFont.ran.err;
    ASSERT_TRUE(inFont.rendered);
    EXPECT_TRUE(Near(inFont.At(kOnRing), 255, 0, 0)) << Text(inFont.At(kOnRing));
    EXPECT_TRUE(Near(inFont.At(kInHole), 255, 255, 255)) << Text(inFont.At(kInHole));

    // The built-in "O" is a stroked outline: nothing fills the ring.
    const Drawn builtIn = Draw({});
    ASSERT_EQ(builtIn.ran.exitCode, 0) << builtIn.ran.err;
    ASSERT_TRUE(builtIn.rendered);
    EXPECT_TRUE(Near(builtIn.At(kOnRing), 255, 255, 255)) << Text(builtIn.At(kOnRing));

    // info names the font resource the load opened.
    const std::string design = dgntest::ProcessTempDir() + "red-o.dgn";
    WriteFile(design, RedO());
    const Ran info = RunDgnhost({"info", "-q", design, "--set", "FontFileName=" + font});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(HasLine(info.out, "font: " + font)) << info.out;
    fs::remove(design);
    fs::remove(font);
}

} // namespace
