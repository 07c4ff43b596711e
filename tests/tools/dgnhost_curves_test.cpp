// dgnhost on a builder-made design of a B-spline curve and a tagged line: svg draws the
// curve through its poles (rendered by rsvg-convert and looked at pixel by pixel), and tree
// shows the tags as the master block's attributes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dgn_builder.h"
#include "dgnhost_run.h"
#include "picture.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace dgnhosttest;

// A red cubic over the poles (0, 0), (0, 10000), (10000, 10000), (10000, 0): its Bezier
// curve peaks at (5000, 7500). A blue line below it carries two tags.
std::string WriteCurveDesign(const std::string& name) {
    using namespace dgntest;
    Design d;
    d.Add(DesignHeader());
    d.Add(TagSetDefinition("PART", {{"NAME", 1, "", 1, "", 0, 0.0}, {"SIZE", 2, "", 3, "", 0, 0.0}},
                           4));
    d.Add(BsplineCurveHeader(4).Level(1).Symbology(3, 2));
    d.Add(
        BsplinePoles2D({{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}}).Level(1).Symbology(3, 2));
    d.Add(Line2D({0, -2000}, {10000, -2000}).Level(2).Symbology(1).Linkage(AssocIdLinkage(5)));
    TagValueSpec tag;
    tag.taggedId = 5;
    tag.setNumber = 4;
    tag.tagNumber = 1;
    tag.text = "ARCH";
    d.Add(TagValue2D(tag).Level(2));
    tag.tagNumber = 2;
    tag.valueType = 3;
    tag.integer = 12;
    d.Add(TagValue2D(tag).Level(2));
    const std::string path = dgntest::ProcessTempDir() + name;
    WriteFile(path, d.PadToBlock().ToBytes());
    return path;
}

// The reddest pixel within two pixels of a spot: its green value (0 for pure red).
int GreenNear(const Picture& picture, long x, long y) {
    int least = 255;
    for (long dy = -2; dy <= 2; ++dy)
        for (long dx = -2; dx <= 2; ++dx) {
            const Rgba p = picture.At(x + dx, y + dy);
            if (p.r > 200) least = std::min(least, p.g);
        }
    return least;
}

TEST(DgnhostCurves, SvgDrawsABsplineCurveThroughItsPoles) {
    const std::string design = WriteCurveDesign("curve.dgn");
    const std::string svgPath = dgntest::ProcessTempDir() + "curve.svg";
    const std::string pngPath = dgntest::ProcessTempDir() + "curve.png";
    const Ran r = RunDgnhost({"svg", "--width", "800", design, "-o", svgPath});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string svg = ReadFile(svgPath);
    PageToPixels map;
    ASSERT_TRUE(ReadMapping(svg, &map));
    Picture picture;
    ASSERT_TRUE(Render(svgPath, pngPath, &picture));
    fs::remove(design);
    fs::remove(svgPath);
    fs::remove(pngPath);

    // On the curve: its ends, its peak and the points at t = 1/4 and 3/4.
    const struct {
        double x, y;
    } onCurve[] = {{0, 0}, {1562.5, 5625}, {5000, 7500}, {8437.5, 5625}, {10000, 0}};
    for (const auto& p : onCurve)
        EXPECT_LT(GreenNear(picture, map.X(p.x), map.Y(p.y)), 80) << p.x << ", " << p.y;
    // Off it: beside the curve where the pole polygon's sides run up, and inside the arch.
    // (The picture ends at the drawing's extent, below the polygon's top edge.)
    const struct { double x, y; } offCurve[] = {{0, 7000}, {10000, 7000}, {5000, 4000}, {5000, 0}};
    for (const auto& p : offCurve)
        EXPECT_TRUE(Near(picture.At(map.X(p.x), map.Y(p.y)), 255, 255, 255, 0))
            << p.x << ", " << p.y << ": " << Text(picture.At(map.X(p.x), map.Y(p.y)));
}

TEST(DgnhostCurves, TreeShowsTagValuesAsBlockAttributes) {
    const std::string design = WriteCurveDesign("tagged.dgn");
    const Ran r = RunDgnhost({"tree", design});
    fs::remove(design);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    const auto set = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("@\"BlockAttributes\" (2) = Attribute#") != std::string::npos;
    });
    ASSERT_NE(set, lines.end()) << r.out;
    ASSERT_GE(lines.end() - set, 3) << r.out;
    const std::string indent = set->substr(0, set->find('@')) + "  ";
    EXPECT_EQ(set[1], indent + "@\"NAME\" (2) = BSTR \"ARCH\"");
    EXPECT_EQ(set[2], indent + "@\"SIZE\" (2) = BSTR \"12\"");
}

} // namespace
