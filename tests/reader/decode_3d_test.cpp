// The 3-D element decoders, through whole passes over builder designs with a 3-D design
// header, in integer and in double output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dgn_parser.h"
#include "direct_run.h"
#include "parser_probe.h"
#include "pass_run.h"

namespace {

using dgntest::Calls;
using dgntest::Design;
using dgntest::Design3D;
using dgntest::Element;
using dgntest::PassRun;

constexpr std::uint32_t kDouble = DGN_OPTION_DOUBLE_OUTPUT;
constexpr const char* kMagenta = "0x00FF00FF"; // colour 5 of the default table
constexpr const char* kRed = "0x000000FF";     // colour 3
// Sent for holes in place of a linkage colour. Its top byte is set, while the table colours above
// have 0 there, so the two kinds cannot be confused in a recording.
constexpr const char* kHoleColor = "0xFFFFFFFF";

// A line string, shape or curve whose count word says `count`.
Element WithCount(Element e, std::uint16_t count) {
    // The count word has the same place as in 2-D, but a vertex takes six words here instead of
    // four. Values with the top bit set, such as 0xFFFE and 0x8000, are negative counts and draw
    // nothing.
    return e.SetWord(18, count);
}

// Vertex i lies at (i, i, i), so a drawn coordinate names the vertex it came from: "2,2,2 3,3,3"
// out of Curve(6) shows that vertices 2 and 3 were kept and 0, 1, 4 and 5 dropped.
Element Curve(int vertices) {
    std::vector<dgntest::Point3> v;
    for (int i = 0; i < vertices; ++i)
        v.push_back({i, i, i});
    return dgntest::Curve3D(v);
}

std::string Fill(const char* color) {
    return std::string("SetFillColor 101 ") + color;
}

// Reads the design twice, in integer and in double output.
struct BothOutputs {
    // Both passes run in the constructor over the same design, so the recordings can differ only
    // by the output mode: double output uses the slots ending in 3D and adds z to the points.
    PassRun integer;
    PassRun doubles;
    explicit BothOutputs(const Design& d) : integer(d), doubles(d, kDouble) {}
};

// Unlike in 2-D, a single point is not turned into DrawPoint: a string of one vertex and a curve
// of five go out as polylines of one point. With no points left no call is made at all, in either
// output.
TEST(Decode3D, LinesStringsAndCurves) {
    struct Case {
        const char* name;
        Element element;
        Calls integer, doubles;
    } const cases[] = {
        {"line",
         dgntest::Line3D({1, 2, 3}, {4, -5, 6}),
         {"DrawLine 101 1 2 4 -5"},
         {"DrawLine3D 101 1 2 3 4 -5 6"}},
        {"line string",
         dgntest::LineString3D({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}}),
         {"DrawPolyline 101 3 0,0 10,0 10,10"},
         {"DrawPolyline3D 101 3 0,0,1 10,0,2 10,10,3"}},
        {"line string of one vertex",
         dgntest::LineString3D({{5, 6, 7}}),
         {"DrawPolyline 101 1 5,6"},
         {"DrawPolyline3D 101 1 5,6,7"}},
        {"line string of no vertex", dgntest::LineString3D({}), {}, {}},
        {"negative count",
         WithCount(dgntest::LineString3D({{1, 1, 1}, {2, 2, 2}}), 0xFFFF),
         {},
         {}},
        {"count past the vertices held",
         WithCount(dgntest::LineString3D({{1, 1, 1}, {2, 2, 2}}), 500),
         {"DrawPolyline 101 2 1,1 2,2"},
         {"DrawPolyline3D 101 2 1,1,1 2,2,2"}},
        {"coordinates at the ends of the 32-bit range",
         dgntest::LineString3D({{-2147483647, 2147483647, -2147483648}, {0, 0, 2147483647}}),
         {"DrawPolyline 101 2 -2147483647,2147483647 0,0"},
         {"DrawPolyline3D 101 2 -2147483647,2147483647,-2147483648 0,0,2147483647"}},
        {"curve of 8 vertices",
         Curve(8),
         {"DrawPolyline 101 4 2,2 3,3 4,4 5,5"},
         {"DrawPolyline3D 101 4 2,2,2 3,3,3 4,4,4 5,5,5"}},
        {"curve of 6 vertices: vertices 2 and 3",
         Curve(6),
         {"DrawPolyline 101 2 2,2 3,3"},
         {"DrawPolyline3D 101 2 2,2,2 3,3,3"}},
        {"curve of 5 vertices: one point",
         Curve(5),
         {"DrawPolyline 101 1 2,2"},
         {"DrawPolyline3D 101 1 2,2,2"}},
        {"curve of 4 vertices: no emitter gets 0 points", Curve(4), {}, {}},
        {"curve of 1 vertex", Curve(1), {}, {}},
        {"curve claiming more than it holds",
         WithCount(Curve(6), 300),
         {"DrawPolyline 101 2 2,2 3,3"},
         {"DrawPolyline3D 101 2 2,2,2 3,3,3"}},
        {"curve with a negative count", WithCount(Curve(6), 0x8000), {}, {}},
    };
    for (const auto& c : cases) {
        BothOutputs r(Design3D({c.element}));
        EXPECT_EQ(r.integer.read, S_OK) << c.name;
        EXPECT_EQ(r.integer.Drawn(), c.integer) << c.name;
        EXPECT_EQ(r.doubles.Drawn(), c.doubles) << c.name;
    }
}

TEST(Decode3D, LineStringLongerThanTheBuffer) {
    // 700 vertices need 4,219 words; the buffer keeps 4,096, which hold 679 whole ones.
    std::vector<dgntest::Point3> vertices(700);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {static_cast<int32_t>(i), 1, 2};
    // The short line behind the long string checks that the reader finds its place again. The
    // string is 123 words longer than the buffer, and those words must be passed over in the file,
    // or the next element would be read from the middle of the vertices.
    PassRun r(Design3D({dgntest::LineString3D(vertices), dgntest::Line3D({9, 9, 9}, {9, 9, 9})}),
              kDouble);
    const Calls lines = r.cb.CallsStartingWith("DrawPolyline3D");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("DrawPolyline3D 101 679 0,1,2 1,1,2 ", 0), 0u);
    // Vertex 678 is the last whole one: 19 + 679 * 6 = 4,093 words, which leaves three words of
    // the buffer, half a vertex, that must not be drawn.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 16), " 677,1,2 678,1,2");
    EXPECT_EQ(r.cb.CallsStartingWith("DrawLine3D"), Calls{"DrawLine3D 101 9 9 9 9 9 9"});
}

const std::vector<dgntest::Point3> kSquare = {
    {0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}, {0, 0, 1}};
const char* const kSquare2D = "5 0,0 10,0 10,10 0,10 0,0";
const char* const kSquare3D = "5 0,0,1 10,0,1 10,10,1 0,10,1 0,0,1";

// Filling follows the 2-D rules, with two things to note. A pattern linkage gives a plain outline
// here, without hatch lines. A hole that belongs to no group is filled in its linkage's colour 3,
// not in the hole colour, which comes into play inside a group.
TEST(Decode3D, Shapes) {
    struct Case {
        const char* name;
        Element element;
        bool viewFill, colorLocked;
        Calls drawn;
    } const cases[] = {
        {"outline",
         dgntest::Shape3D(kSquare),
         true,
         false,
         {std::string("DrawPolyline 101 ") + kSquare2D}},
        {"solid fill",
         dgntest::Shape3D(kSquare).Linkage(dgntest::FillColorLinkage(3)),
         true,
         false,
         {Fill(kRed), std::string("DrawPolygon 101 ") + kSquare2D}},
        {"fill not shown",
         dgntest::Shape3D(kSquare).Linkage(dgntest::FillColorLinkage(3)),
         false,
         false,
         {std::string("DrawPolyline 101 ") + kSquare2D}},
        {"colour locked: filled in the colour already set",
         dgntest::Shape3D(kSquare).Linkage(dgntest::FillColorLinkage(3)),
         true,
         true,
         {std::string("DrawPolygon 101 ") + kSquare2D}},
        {"a pattern linkage draws no hatch",
         dgntest::Shape3D(kSquare).Linkage(dgntest::HatchLinkage(0x1B83, 4.0, 0.0)),
         true,
         false,
         {std::string("DrawPolyline 101 ") + kSquare2D}},
        {"linkage bit without a fill linkage",
         dgntest::Shape3D(kSquare).Linkage(dgntest::AssocIdLinkage(5)),
         true,
         false,
         {std::string("DrawPolyline 101 ") + kSquare2D}},
        {"a hole outside any group takes its linkage's colour",
         dgntest::Shape3D(kSquare).Hole().Linkage(dgntest::FillColorLinkage(3)),
         true,
         false,
         {Fill(kRed), std::string("DrawPolygon 101 ") + kSquare2D}},
        {"no vertices",
         dgntest::Shape3D({}).Linkage(dgntest::FillColorLinkage(3)),
         true,
         false,
         {}},
        {"negative count", WithCount(dgntest::Shape3D(kSquare), 0xFFFE), true, false, {}},
        {"count past what is held",
         WithCount(dgntest::Shape3D({{1, 1, 1}, {2, 2, 2}, {3, 1, 1}}), 900),
         true,
         false,
         {"DrawPolyline 101 3 1,1 2,2 3,1"}},
    };
    for (const auto& c : cases) {
        dgntest::DirectRun r(true);
        DgnParserProbe::Design(r.parser).viewFill = c.viewFill ? 1 : 0;
        r.sc.colorLocked = c.colorLocked ? 1 : 0;
        EXPECT_GE(r.Dispatch(c.element), 0) << c.name;
        EXPECT_EQ(r.Drawn(), c.drawn) << c.name;
        // These shapes lie on level 0 and so send no pen state of their own. A SetLineWeight could
        // come only from a hatch, which makes its absence the proof that none was started.
        EXPECT_TRUE(r.cb.CallsStartingWith("SetLineWeight").empty()) << c.name;
    }
    // Double output keeps the shape's z.
    PassRun r(Design3D({dgntest::Shape3D(kSquare).Linkage(dgntest::FillColorLinkage(3))}), kDouble);
    EXPECT_EQ(r.Drawn(), (Calls{Fill(kRed), std::string("DrawPolygon3D 101 ") + kSquare3D}));
}

// The first and the last point of the one stroked primitive, and its point count.
struct Stroke {
    std::string slot;
    int count;
    std::string first, last;
};

// Splits a recorded call at its blanks: "DrawPolyline 101 9 1100,2000 ... 999,2050" gives the
// slot, the parser number, the count, then the points, of which the first and last are kept. If
// the pass drew no polyline or polygon, or more than one, the slot "none" is returned so that the
// comparison fails with a readable value. The call must hold at least one point.
Stroke OnlyStroke(const PassRun& r) {
    Calls strokes;
    for (const auto& c : r.cb.Calls())
        if (c.rfind("DrawPoly", 0) == 0) strokes.push_back(c);
    if (strokes.size() != 1) return {"none", 0, "", ""};
    const std::string& s = strokes[0];
    std::vector<std::string> words;
    std::size_t at = 0;
    // After the last word the position is set to npos, which ends the loop; substr with a length
    // of npos takes the rest of the string.
    while (at != std::string::npos) {
        const std::size_t next = s.find(' ', at);
        words.push_back(s.substr(at, next == std::string::npos ? next : next - at));
        at = next == std::string::npos ? next : next + 1;
    }
    return {words[0], std::stoi(words[2]), words[3], words.back()};
}

// Quaternions (w, x, y, z) of a quarter turn about z, both ways, and about x.
const std::array<int32_t, 4> kQuarterZ = {1, 0, 0, 1};
const std::array<int32_t, 4> kQuarterZBack = {1, 0, 0, -1};
// Negating all four parts of a quaternion leaves the rotation unchanged, so this is the same turn
// as kQuarterZBack, and the two arc cases using them expect equal points. A decoder that ignored
// the sign of w would confuse it with kQuarterZ.
const std::array<int32_t, 4> kQuarterZNegativeW = {-1, 0, 0, 1};
// As applied by the decoders, this turn takes y to -z: the arc's end at (0, 50, 0) comes out as
// (0, 0, -50). In the same way kQuarterZ takes (100, 0, 0) to (0, -100, 0).
const std::array<int32_t, 4> kQuarterX = {1, 1, 0, 0};

// In 12-degree steps a quarter arc has 8 points from 0 to 84 degrees plus its end at 90, so 9. A
// full turn has 31 points from 0 to 360 and the end once more, so 32. Ellipses take the same path
// as full circles, which is why they start and end at the same point.
TEST(Decode3D, ArcsAndEllipses) {
    struct Case {
        const char* name;
        Element element;
        std::uint32_t options;
        // The stroke's points are truncated after the origin is added, not before. With an origin
        // x of -10.7 and an axis of 100 the first point is 89.3, sent as 89; cutting the origin to
        // -10 first would have given 90.
        Stroke stroke;
    } const cases[] = {
        // The end at 90 degrees: its cosine is a hair below 0 (the degree factor is a hair
        // above pi / 180), and 999.999... truncates toward zero.
        {"quarter arc in 12-degree steps",
         dgntest::Arc3D({1000, 2000, 3000}, 100, 50, 0, 90),
         kDouble,
         {"DrawPolyline3D", 9, "1100,2000,3000", "999,2050,3000"}},
        {"integer output drops z",
         dgntest::Arc3D({1000, 2000, 3000}, 100, 50, 0, 90),
         0,
         {"DrawPolyline", 9, "1100,2000", "999,2050"}},
        {"sweep 0 is a full circle, twice at 360 degrees",
         dgntest::Arc3D({0, 0, 0}, 100, 100, 0, 0),
         kDouble,
         {"DrawPolyline3D", 32, "100,0,0", "100,0,0"}},
        {"negative sweep turns clockwise",
         dgntest::Arc3D({0, 0, 0}, 100, 50, 0, -90),
         kDouble,
         {"DrawPolyline3D", 9, "100,0,0", "0,-50,0"}},
        {"quarter turn about z",
         dgntest::Arc3D({0, 0, 0}, 100, 50, 0, 90, kQuarterZ),
         kDouble,
         {"DrawPolyline3D", 9, "0,-100,0", "50,0,0"}},
        {"negative quaternion component turns the other way",
         dgntest::Arc3D({0, 0, 0}, 100, 50, 0, 90, kQuarterZBack),
         kDouble,
         {"DrawPolyline3D", 9, "0,100,0", "-50,0,0"}},
        {"negative w",
         dgntest::Arc3D({0, 0, 0}, 100, 50, 0, 90, kQuarterZNegativeW),
         kDouble,
         {"DrawPolyline3D", 9, "0,100,0", "-50,0,0"}},
        {"quarter turn about x stands the arc up",
         dgntest::Arc3D({0, 0, 0}, 100, 50, 0, 90, kQuarterX),
         kDouble,
         {"DrawPolyline3D", 9, "100,0,0", "0,0,-50"}},
        {"fractional origin truncated toward zero",
         dgntest::Arc3D({-10.7, 10.7, 0.5}, 100, 50, 0, 90),
         kDouble,
         {"DrawPolyline3D", 9, "89,10,0", "-10,60,0"}},
        {"ellipse: 32 points",
         dgntest::Ellipse3D({0, 0, 5}, 30, 10),
         kDouble,
         {"DrawPolyline3D", 32, "30,0,5", "30,0,5"}},
        {"filled ellipse",
         dgntest::Ellipse3D({0, 0, 5}, 30, 10).Linkage(dgntest::FillColorLinkage(3)),
         kDouble,
         {"DrawPolygon3D", 32, "30,0,5", "30,0,5"}},
        {"hatched ellipse is an outline",
         dgntest::Ellipse3D({0, 0, 5}, 30, 10).Linkage(dgntest::HatchLinkage(0x1B83, 4.0, 0.0)),
         kDouble,
         {"DrawPolyline3D", 32, "30,0,5", "30,0,5"}},
        {"rotated ellipse",
         dgntest::Ellipse3D({0, 0, 0}, 30, 10, kQuarterX),
         kDouble,
         {"DrawPolyline3D", 32, "30,0,0", "30,0,0"}},
    };
    for (const auto& c : cases) {
        PassRun r(Design3D({c.element}), c.options);
        EXPECT_EQ(r.read, S_OK) << c.name;
        const Stroke s = OnlyStroke(r);
        EXPECT_EQ(s.slot, c.stroke.slot) << c.name;
        EXPECT_EQ(s.count, c.stroke.count) << c.name;
        EXPECT_EQ(s.first, c.stroke.first) << c.name;
        EXPECT_EQ(s.last, c.stroke.last) << c.name;
    }
}

TEST(Decode3D, EllipseFillColour) {
    // The linkage's colour with the element's level, under an instance's colour lock too;
    // the hatch linkage sends none.
    for (bool locked : {false, true}) {
        dgntest::DirectRun r(true);
        r.sc.colorLocked = locked ? 1 : 0;
        // No native option is set, so the ellipse reaches the callback as a stroked polygon. As in
        // 2-D, the lock that silences a shape's fill colour has no effect on it.
        r.Dispatch(dgntest::Ellipse3D({0, 0, 0}, 10, 10).Linkage(dgntest::FillColorLinkage(3)));
        EXPECT_EQ(r.cb.CallsStartingWith("SetFillColor"), Calls{Fill(kRed)}) << locked;
        EXPECT_EQ(r.cb.Count("DrawPolygon"), 1u) << locked;
    }
    dgntest::DirectRun hatched(true);
    hatched.Dispatch(
        dgntest::Ellipse3D({0, 0, 0}, 10, 10).Linkage(dgntest::HatchLinkage(0x1B83, 4.0, 0.0)));
    EXPECT_TRUE(hatched.cb.CallsStartingWith("SetFillColor").empty());
}

TEST(Decode3D, Cones) {
    // Both circles start at the centre minus (r, 0, 0); rulings run from points 0, 4, 8,
    // 12 and 16 of the second circle to those of the first.
    PassRun r(Design3D({dgntest::Cone3D({0, 0, 0}, 10, {0, 0, 100}, 5)}), kDouble);
    EXPECT_EQ(r.read, S_OK);
    // A circle is stroked in 18-degree steps: 21 points from 0 to 360 degrees and the last one
    // again make the 22 in both calls. The circle at the first centre is drawn before the one at
    // the second.
    const Calls circles = r.cb.CallsStartingWith("DrawPolyline3D");
    ASSERT_EQ(circles.size(), 2u);
    // Point 5 lies at 90 degrees, points 20 and 21 both at 360.
    EXPECT_EQ(circles[0].rfind("DrawPolyline3D 101 22 -10,0,0 -9,-3,0 -8,-5,0 -5,-8,0 -3,-9,0 "
                               "0,-10,0 ",
                               0),
              0u);
    EXPECT_EQ(circles[0].substr(circles[0].size() - 16), " -10,0,0 -10,0,0");
    EXPECT_EQ(circles[1].rfind("DrawPolyline3D 101 22 -5,0,100 ", 0), 0u);
    // The rulings are 72 degrees apart, four steps of the circle. For the second one, the point at
    // 72 degrees is (-1.5, -4.8) on the circle of radius 5 and (-3.1, -9.5) on that of radius 10,
    // which truncate to (-1, -4) and (-3, -9).
    EXPECT_EQ(r.cb.CallsStartingWith("DrawLine3D"),
              (Calls{"DrawLine3D 101 -5 0 100 -10 0 0", "DrawLine3D 101 -1 -4 100 -3 -9 0",
                     "DrawLine3D 101 4 -2 100 8 -5 0", "DrawLine3D 101 4 2 100 8 5 0",
                     "DrawLine3D 101 -1 4 100 -3 9 0"}));

    // Radii 0: every point is its centre; a quarter turn about x moves nothing then.
    PassRun zero(Design3D({dgntest::Cone3D({7, 8, 9}, 0, {1, 2, 3}, 0, kQuarterX)}), kDouble);
    const Calls zeroCircles = zero.cb.CallsStartingWith("DrawPolyline3D");
    ASSERT_EQ(zeroCircles.size(), 2u);
    // With both radii 0 the cone is not skipped: it still sends two polylines of 22 equal points
    // and five rulings. The expected text is built by repeating the centre once for each point.
    std::string first = "DrawPolyline3D 101 22", second = first;
    for (int i = 0; i < 22; ++i) {
        first += " 7,8,9";
        second += " 1,2,3";
    }
    EXPECT_EQ(zeroCircles, (Calls{first, second}));
    EXPECT_EQ(zero.cb.Count("DrawLine3D"), 5u);

    // Rotated: the first circle's offset (r, 0, 0) turns a quarter about z to (0, -r, 0).
    PassRun turned(Design3D({dgntest::Cone3D({0, 0, 0}, 10, {0, 0, 0}, 10, kQuarterZ)}), kDouble);
    // The start (-10, 0, 0) turns to (0, 10, 0), which shows that the rotation is applied to the
    // circle's points themselves. Checking the start of the first circle is enough for this.
    EXPECT_EQ(
        turned.cb.CallsStartingWith("DrawPolyline3D")[0].rfind("DrawPolyline3D 101 22 0,10,0 ", 0),
        0u);
}

TEST(Decode3D, ConesTakeNoPartInAreasAndExistOnlyIn3D) {
    // Inside an open complex shape a cone draws on its own and is not counted.
    dgntest::DirectRun r(true);
    // The header asks for one component. Had the cone been counted, the shape would have been
    // complete and closed; that it is still open with no points shows that the cone was neither
    // counted nor collected, although its two circles and five rulings were drawn.
    r.Dispatch(dgntest::ComplexShapeHeader(1));
    r.Dispatch(dgntest::Cone3D({0, 0, 0}, 1, {0, 0, 1}, 1).Complex());
    EXPECT_TRUE(r.parser.Area().inComplexShape);
    EXPECT_EQ(r.parser.Area().complexPointCount, 0);
    EXPECT_EQ(r.cb.Count("DrawPolyline"), 2u);
    EXPECT_EQ(r.cb.Count("DrawLine"), 5u);

    // In a 2-D model a cone is passed over.
    dgntest::DirectRun flat(false);
    // A result of 1 marks an element that was passed over. It is no failure: the shape tests
    // accept 0 or more as success for that reason.
    EXPECT_EQ(flat.Dispatch(dgntest::Cone3D({0, 0, 0}, 1, {0, 0, 1}, 1)), 1);
    EXPECT_TRUE(flat.Drawn().empty());
}

TEST(Decode3D, TextPlacementColourAndRotation) {
    // Multipliers of 1000 and 2000 give a width of 6.5 and a height of 12.5 units.
    struct Case {
        const char* name;
        Element element;
        std::uint32_t options;
        // The "I" is one upright stroke, so its end shows the rotation. With a height of 6.5,
        // kQuarterZ takes the end (0, 6.5, 0) to (6.5, 0, 0), sent as 6. With kQuarterX the stroke
        // drops from z = 10 to 3.5, sent as 3. In the 16-bit case the code before the "I" advances
        // by 6.5 and moves the stroke to x = 6.
        Calls drawn;
    } const cases[] = {
        {"unrotated, integer output",
         dgntest::Text3D({100, 200, 300}, "I", dgntest::kNoRotation, 1000, 2000).Symbology(3),
         0,
         {Fill(kRed), "BeginText 101 \"I\" 0 12 0", "DrawLine 101 100 200 100 212",
          "EndText 101 \"I\""}},
        {"unrotated, double output keeps z",
         dgntest::Text3D({100, 200, 300}, "I", dgntest::kNoRotation, 1000, 2000).Symbology(3),
         kDouble,
         {Fill(kRed), "BeginText 101 \"I\" 0 12 0", "DrawLine3D 101 100 200 300 100 212 300",
          "EndText 101 \"I\""}},
        {"quarter turn about z",
         dgntest::Text3D({0, 0, 0}, "I", kQuarterZ),
         kDouble,
         {Fill("0x00FFFFFF"), "BeginText 101 \"I\" 0 6 0", "DrawLine3D 101 0 0 0 6 0 0",
          "EndText 101 \"I\""}},
        {"quarter turn about z the other way",
         dgntest::Text3D({0, 0, 0}, "I", kQuarterZBack),
         kDouble,
         {Fill("0x00FFFFFF"), "BeginText 101 \"I\" 0 6 0", "DrawLine3D 101 0 0 0 -6 0 0",
          "EndText 101 \"I\""}},
        {"quarter turn about x stands the text up",
         dgntest::Text3D({0, 0, 10}, "I", kQuarterX),
         kDouble,
         {Fill("0x00FFFFFF"), "BeginText 101 \"I\" 0 6 0", "DrawLine3D 101 0 0 10 0 0 3",
          "EndText 101 \"I\""}},
        {"16-bit text, named by its codes",
         dgntest::Text3D({0, 0, 0}, dgntest::WideText({0xA6B9, 'I'})),
         0,
         {Fill("0x00FFFFFF"), "BeginText 101 \"\xA6\xB9I\" 0 6 0", "DrawLine 101 6 0 6 6",
          "EndText 101 \"\xA6\xB9I\""}},
        {"bit 6 hides no 3-D text",
         dgntest::Text3D({0, 0, 0}, "I").Bit6(),
         0,
         {Fill("0x00FFFFFF"), "BeginText 101 \"I\" 0 6 0", "DrawLine 101 0 0 0 6",
          "EndText 101 \"I\""}},
    };
    for (const auto& c : cases) {
        PassRun r(Design3D({c.element}), c.options);
        EXPECT_EQ(r.read, S_OK) << c.name;
        EXPECT_EQ(r.Drawn(), c.drawn) << c.name;
        // The drawn calls alone would not show an unbalanced bracket in general, so the pairing of
        // begin and end calls is checked on its own.
        EXPECT_TRUE(r.cb.BracketErrors().empty()) << c.name;
    }
}

// The count is in word 37 here, behind the quaternion and the three-part origin. Ending the
// element after 35 words to follow leaves 37 words, numbered 0 to 36, so the count is outside.
// Ending it after 23 leaves 25 words and cuts the quaternion itself. In both cases the text is
// empty but its bracket is still sent.
TEST(Decode3D, TextTakesOnlyTheCharactersItHolds) {
    struct Case {
        const char* name;
        Element element;
        const char* text;
    } const cases[] = {
        {"count as stored", dgntest::Text3D({0, 0, 0}, "ABC"), "ABC"},
        {"count shorter than the bytes", dgntest::Text3D({0, 0, 0}, "ABCD").SetWord(37, 2), "AB"},
        {"count past the element", dgntest::Text3D({0, 0, 0}, "ABCD").SetWord(37, 255), "ABCD"},
        {"no characters", dgntest::Text3D({0, 0, 0}, ""), ""},
        {"element ends before the count", dgntest::Text3D({0, 0, 0}, "AB").WordsToFollow(35), ""},
        {"element ends inside the quaternion", dgntest::Text3D({0, 0, 0}, "AB").WordsToFollow(23),
         ""},
    };
    for (const auto& c : cases) {
        PassRun r(Design3D({c.element}));
        EXPECT_EQ(r.cb.CallsStartingWith("EndText"),
                  Calls{std::string("EndText 101 \"") + c.text + "\""})
            << c.name;
    }
}

TEST(Decode3D, TextDecoderLeavesTheElementUntouched) {
    dgntest::RecordingCallback cb;
    CDgnParser parser;
    parser.SetCallback(&cb);
    parser.ResetForFile();
    CDgnScaleContext sc(nullptr);
    sc.callback = &cb;
    // The decoder is called directly, without a pass that would read a design header, so the
    // context must be told by hand that the model is 3-D.
    sc.is3D = 1;
    // Ten characters held, so the element ends at byte 86: nothing may be written there.
    const auto bytes = dgntest::Text3D({0, 0, 0}, "ABCDEFGHIJ").ToBytes();
    // The characters start at byte 76 and ten of them end at byte 86, with no padding between the
    // last one and the pattern bytes. If the builder's layout changed, the test would no longer
    // look at that edge, so it stops here.
    ASSERT_EQ(bytes.size(), 86u);
    DgnElementBuffer buffer;
    std::fill(std::begin(buffer.bytes), std::end(buffer.bytes), std::uint8_t{0xAA});
    std::copy(bytes.begin(), bytes.end(), buffer.bytes);
    const std::vector<std::uint8_t> before(std::begin(buffer.bytes), std::end(buffer.bytes));
    EXPECT_EQ(parser.DecodeText3D(sc, buffer.View(static_cast<int>(bytes.size() / 2))), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(std::begin(buffer.bytes), std::end(buffer.bytes)), before);
    EXPECT_EQ(cb.CallsStartingWith("EndText"), Calls{"EndText 0 \"ABCDEFGHIJ\""});
}

// Records have the same layout as in 2-D, with the real z in place of 0. An arc's start angle
// keeps its sign, so -10 degrees is stored as -3,600,000, and a sweep of 45 as 16,200,000. The
// arc's centre and axes are cut toward zero, -200.7 to -200 and 50.9 to 50.
TEST(Decode3D, AssociationRecords) {
    struct Case {
        const char* name;
        Element element;
        std::uint32_t type;
        std::vector<std::int32_t> points; // x, y, z triples
    } const cases[] = {
        {"line", dgntest::Line3D({1, 2, 3}, {4, 5, 6}), 3, {1, 2, 3, 4, 5, 6}},
        {"line string",
         dgntest::LineString3D({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}),
         4,
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"shape",
         dgntest::Shape3D({{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}),
         6,
         {1, 2, 3, 4, 5, 6, 1, 2, 3}},
        {"arc of sweep 0",
         dgntest::Arc3D({100.7, -200.7, 3.9}, 50.9, 20, 10, 0),
         16,
         {100, -200, 3, 50, 20, 0, 3600000, 129600000, 0}},
        {"arc of negative start",
         dgntest::Arc3D({0, 0, 0}, 5, 5, -10, 45),
         16,
         {0, 0, 0, 5, 5, 0, -3600000, 16200000, 0}},
        {"ellipse", dgntest::Ellipse3D({7, 8, -9}, 30, 10), 15, {7, 8, -9, 30, 10, 0}},
        {"cell", dgntest::CellHeader3D("C", {-5, 6, 7}), 2, {-5, 6, 7}},
    };
    for (const auto& c : cases) {
        dgntest::DirectRun r(true);
        Element e = c.element;
        r.Dispatch(e.Linkage(dgntest::AssocIdLinkage(77)));
        std::uint32_t count = 0, type = 0;
        const std::int32_t* points = nullptr;
        ASSERT_EQ(r.parser.FindAssocRecord(77, &count, &points, &type), 1) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(std::vector<std::int32_t>(points, points + 3 * count), c.points) << c.name;
    }
    // Curves, cones and texts register nothing, nor does an element without the bit.
    for (Element e :
         {Curve(6), dgntest::Cone3D({0, 0, 0}, 1, {0, 0, 1}, 1), dgntest::Text3D({0, 0, 0}, "A"),
          dgntest::Line3D({0, 0, 0}, {1, 1, 1}).LinkageBit(false)}) {
        dgntest::DirectRun r(true);
        r.Dispatch(e.Linkage(dgntest::AssocIdLinkage(77)));
        EXPECT_EQ(r.parser.FindAssocRecord(77, nullptr, nullptr, nullptr), 0);
    }
}

// Strings, curves and shapes hand a failed call up and end the pass with E_ABORT. Lines, arcs,
// ellipses, cones and texts ignore the result, so the pass still returns S_OK. Arcs and ellipses
// go through the same polyline and polygon slots as the first kind; what differs is the decoder,
// not the slot.
TEST(Decode3D, FailedDrawingStopsThePassForStringsShapesAndCurvesOnly) {
    struct Case {
        const char* name;
        Element element;
        const char* slot;
        HRESULT read;
    } const cases[] = {
        {"line", dgntest::Line3D({0, 0, 0}, {1, 1, 1}), "DrawLine", S_OK},
        {"line string", dgntest::LineString3D({{0, 0, 0}, {1, 1, 1}}), "DrawPolyline", E_ABORT},
        {"curve", Curve(6), "DrawPolyline", E_ABORT},
        {"shape", dgntest::Shape3D(kSquare), "DrawPolyline", E_ABORT},
        {"filled shape", dgntest::Shape3D(kSquare).Linkage(dgntest::FillColorLinkage(3)),
         "DrawPolygon", E_ABORT},
        {"arc", dgntest::Arc3D({0, 0, 0}, 10, 10, 0, 90), "DrawPolyline", S_OK},
        {"filled ellipse",
         dgntest::Ellipse3D({0, 0, 0}, 10, 10).Linkage(dgntest::FillColorLinkage(3)), "DrawPolygon",
         S_OK},
        {"cone", dgntest::Cone3D({0, 0, 0}, 1, {0, 0, 1}, 1), "DrawPolyline", S_OK},
        {"text", dgntest::Text3D({0, 0, 0}, "A"), "DrawLine", S_OK},
    };
    for (std::uint32_t options : {0u, kDouble}) {
        for (const auto& c : cases) {
            dgntest::RecordingCallback cb;
            // Double output calls slots of its own, so the failure has to be set on the name with
            // the 3D suffix; set on the plain name it would not be met.
            const std::string slot = std::string(c.slot) + (options ? "3D" : "");
            cb.failSlot[slot] = E_ABORT;
            std::uint32_t parser = 0;
            ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
            DgnSetOptions(parser, options);
            // The closing "Z" tells whether the pass went on, since its BeginText is recorded
            // whichever drawing slot fails. The text case opens a bracket of its own for "A", and
            // that one is subtracted below before the count is compared.
            const DgnHandle file =
                cb.AddFile(Design3D({c.element, dgntest::Text3D({0, 0, 0}, "Z")}).ToBytes());
            EXPECT_EQ(DgnOpenDesign(parser, file), S_OK);
            // Opening the design has moved the file position, so it is set back to 0 for the read
            // to start at the first element again.
            cb.FileOf(file).pos = 0;
            EXPECT_EQ(DgnReadDesign(parser, file, nullptr), c.read) << c.name << " " << slot;
            // The text after the element is reached only when the pass goes on.
            EXPECT_EQ(cb.Count("BeginText") - (std::string(c.name) == "text" ? 1 : 0),
                      c.read == S_OK ? 1u : 0u)
                << c.name << " " << slot;
            DgnDestroyParser(parser);
        }
    }
}

// ---- Complex shapes and hole groups in 3-D models. ----

Design Group(Element header, std::vector<Element> components, std::vector<Element> after = {}) {
    // The elements in `after` are added behind the group and do not belong to it, so they show
    // whether the reader left the group at the right place.
    Design d = Design3D({});
    d.AddGroup(std::move(header), std::move(components));
    for (auto& e : after)
        d.Add(e);
    return d;
}

// The line ends at (10, 0, 2), where the string starts, so 2 + 3 points join to 4. A fill adds the
// first point again as a fifth, even though the last one equals it already. A curve too short to
// draw still counts as a component; a shape or a text does not, and is drawn first because the
// complex shape is still waiting for its second component.
TEST(Decode3D, ComplexShapes) {
    const Element line = dgntest::Line3D({0, 0, 1}, {10, 0, 2});
    const Element string = dgntest::LineString3D({{10, 0, 2}, {10, 10, 3}, {0, 0, 1}});
    struct Case {
        const char* name;
        Design design;
        // The arc of 30 degrees gives four points, at 0, 12, 24 and 30 degrees. It ends at (8, 5,
        // 7) and the line starts at (0, 0, 7), so no joint is dropped and the shape has 4 + 2 = 6
        // points.
        Calls drawn;
    } const cases[] = {
        {"line and line string, the joint dropped, closed when filled",
         Group(dgntest::ComplexShapeHeader(2).Linkage(dgntest::FillColorLinkage(5)),
               {line, string}),
         {Fill(kMagenta), "DrawPolygon3D 101 5 0,0,1 10,0,2 10,10,3 0,0,1 0,0,1"}},
        {"outline",
         Group(dgntest::ComplexShapeHeader(2), {line, string}),
         {"DrawPolyline3D 101 4 0,0,1 10,0,2 10,10,3 0,0,1"}},
        {"a short curve counts as a component and appends nothing",
         Group(dgntest::ComplexShapeHeader(3), {line, Curve(4), string}),
         {"DrawPolyline3D 101 4 0,0,1 10,0,2 10,10,3 0,0,1"}},
        {"a curve appends the vertices it draws",
         Group(dgntest::ComplexShapeHeader(2), {line, Curve(6)}),
         {"DrawPolyline3D 101 4 0,0,1 10,0,2 2,2,2 3,3,3"}},
        {"an arc appends its stroke",
         Group(dgntest::ComplexShapeHeader(2),
               {dgntest::Arc3D({0, 0, 7}, 10, 10, 0, 30), dgntest::Line3D({0, 0, 7}, {10, 0, 7})}),
         {"DrawPolyline3D 101 6 10,0,7 9,2,7 9,4,7 8,5,7 0,0,7 10,0,7"}},
        {"a shape inside is drawn on its own and not counted",
         Group(dgntest::ComplexShapeHeader(2), {line, dgntest::Shape3D(kSquare), string}),
         {std::string("DrawPolyline3D 101 ") + kSquare3D,
          "DrawPolyline3D 101 4 0,0,1 10,0,2 10,10,3 0,0,1"}},
        {"a text inside is drawn on its own and not counted",
         Group(dgntest::ComplexShapeHeader(2), {line, dgntest::Text3D({0, 0, 0}, ""), string}),
         {Fill("0x00FFFFFF"), "BeginText 101 \"\" 0 6 0", "EndText 101 \"\"",
          "DrawPolyline3D 101 4 0,0,1 10,0,2 10,10,3 0,0,1"}},
    };
    for (const auto& c : cases) {
        PassRun r(c.design, kDouble);
        EXPECT_EQ(r.read, S_OK) << c.name;
        EXPECT_EQ(r.Drawn(), c.drawn) << c.name;
    }
}

Element HoleCell() {
    return dgntest::CellHeader3D("HOLES", {0, 0, 0}).Hole();
}
Element Outer(std::uint16_t color = 5) {
    return dgntest::Shape3D(kSquare).Linkage(dgntest::FillColorLinkage(color));
}
Element HoleShape(int at) {
    // A closed triangle with the hole bit but no fill linkage; the cases that need a coloured hole
    // add the linkage themselves. With `at` 2 its points are those in kHole2, and it lies inside
    // the outer square.
    return dgntest::Shape3D({{at, at, 1}, {at + 1, at, 1}, {at + 1, at + 1, 1}, {at, at, 1}})
        .Hole();
}
const char* const kRing = "0,0,1 10,0,1 10,10,1 0,10,1 0,0,1";
const char* const kHole2 = "2,2,1 3,2,1 3,3,1 2,2,1";

// Primitives and colours (fill colours, and the line colours a group flush sets).
Calls AreaCalls(const PassRun& r) {
    Calls out;
    for (const auto& c : r.cb.Calls()) {
        // An element's pen state sends line colours too, and those would clutter the comparison.
        // Only magenta and the hole colour are let through, the two that the groups in the table
        // below take. The line colour of a red group is therefore left out here and has to be
        // checked separately.
        const bool groupLine =
            c.rfind("SetLineColor", 0) == 0 &&
            (c.find(kMagenta) != std::string::npos || c.find(kHoleColor) != std::string::npos);
        if (c.rfind("Draw", 0) == 0 || c.rfind("SetFillColor", 0) == 0 || groupLine)
            out.push_back(c);
    }
    return out;
}

std::string LineColor(const char* color) {
    return std::string("SetLineColor 101 ") + color;
}

// A group is armed only over components at least as long as the cell header (62 words in
// 3-D), so a lone outer shape (57 words) gets company.
TEST(Decode3D, HoleGroups) {
    // The outer shape has 19 + 5 * 6 = 49 words and its fill linkage 8 more. With the triangle's
    // 43 words the components come to 100, well over the 62 that arm a group. A case reduced to
    // the outer shape alone would lose its multi-polygon.
    struct Case {
        const char* name;
        Design design;
        // Coloured rings are held back and sent as one multi-polygon when the group ends, so
        // whatever is drawn at once comes earlier in these lists. The group takes the colour of
        // its first ring, for the fill and for the line. A hole without colour turns the group
        // into outlines. Without the cell's hole bit, shapes are filled one by one in their own
        // colours.
        Calls drawn;
    } const cases[] = {
        {"outer boundary and a filled hole: fill colour, line colour, one multi-polygon",
         Group(HoleCell(), {Outer(), HoleShape(2).Linkage(dgntest::FillColorLinkage(5))}),
         {Fill(kMagenta), LineColor(kMagenta),
          std::string("DrawPolyPolygon3D 101 2 [") + kRing + "] [" + kHole2 + "]"}},
        {"a single filled ring is a multi-polygon of one ring",
         Group(HoleCell(), {Outer(), dgntest::Line3D({9, 9, 9}, {9, 9, 9})}),
         {"DrawLine3D 101 9 9 9 9 9 9", Fill(kMagenta), LineColor(kMagenta),
          std::string("DrawPolyPolygon3D 101 1 [") + kRing + "]"}},
        {"a hole without a fill colour is drawn at once; the group ends as outlines",
         Group(HoleCell(), {Outer(), HoleShape(2)}),
         {std::string("DrawPolyline3D 101 4 ") + kHole2,
          std::string("DrawPolyline3D 101 5 ") + kRing}},
        {"the linkage bit alone arms no 3-D group",
         Group(dgntest::CellHeader3D("X", {0, 0, 0}).Linkage(dgntest::AssocIdLinkage(9)),
               {Outer(), HoleShape(2).Linkage(dgntest::FillColorLinkage(3))}),
         {Fill(kMagenta), std::string("DrawPolygon3D 101 5 ") + kRing, Fill(kRed),
          std::string("DrawPolygon3D 101 4 ") + kHole2}},
        {"a filled hole complex shape as first ring: the group is in the hole colour",
         Group(HoleCell(),
               {dgntest::ComplexShapeHeader(2).Hole(), dgntest::Line3D({0, 0, 1}, {10, 0, 1}),
                dgntest::LineString3D({{10, 0, 1}, {10, 10, 1}})}),
         {Fill(kHoleColor), LineColor(kHoleColor),
          "DrawPolyPolygon3D 101 1 [0,0,1 10,0,1 10,10,1]"}},
        {"a filled hole ellipse is filled in the hole colour at once",
         Group(HoleCell(),
               {Outer(),
                dgntest::Ellipse3D({5, 5, 1}, 2, 2).Hole().Linkage(dgntest::FillColorLinkage(3))}),
         {Fill(kHoleColor), "DrawPolygon3D 101 32 7,5,1", Fill(kMagenta), LineColor(kMagenta),
          std::string("DrawPolyPolygon3D 101 1 [") + kRing + "]"}},
        {"a shape inside a complex shape of the group is drawn in the hole colour",
         Group(HoleCell(), {Outer(), dgntest::ComplexShapeHeader(1),
                            HoleShape(2).Linkage(dgntest::FillColorLinkage(3)),
                            dgntest::LineString3D({{0, 0, 0}, {1, 1, 1}})}),
         {Fill(kHoleColor), std::string("DrawPolygon3D 101 4 ") + kHole2,
          "DrawPolyline3D 101 2 0,0,0 1,1,1", Fill(kMagenta), LineColor(kMagenta),
          std::string("DrawPolyPolygon3D 101 1 [") + kRing + "]"}},
        {"a cell without levels is passed over",
         Group(dgntest::CellHeader3D("EMPTY", {0, 0, 0}, {0, 0, 0, 0}).Hole(), {Outer(), Outer()},
               {dgntest::Line3D({9, 9, 9}, {9, 9, 9})}),
         {"DrawLine3D 101 9 9 9 9 9 9"}},
    };
    for (const auto& c : cases) {
        PassRun r(c.design, kDouble);
        EXPECT_EQ(r.read, S_OK) << c.name;
        // The ellipse's 32 points are not spelled out in the table. "DrawPolygon3D 101 32 " is 21
        // characters long, so cutting at the next blank after that leaves the first point, 7,5,1.
        Calls drawn = AreaCalls(r);
        // A stroked ellipse is compared by its first point.
        for (auto& call : drawn)
            if (call.rfind("DrawPolygon3D 101 32 ", 0) == 0)
                call = call.substr(0, call.find(' ', 21));
        EXPECT_EQ(drawn, c.drawn) << c.name;
        EXPECT_TRUE(r.cb.BracketErrors().empty()) << c.name;
    }
}

TEST(Decode3D, CellHeadersFlushTheGroupBeforeThem) {
    // The cell-header form (fill colour, then line colour) and the end of the pass both
    // draw pending rings with the 3-D emitters.
    const Element next = dgntest::CellHeader3D("NEXT", {0, 0, 0});
    Design d = Design3D({});
    // The header claims 500 words of components while the shape behind it has 57, so the group
    // cannot end by its length. Its ring is still pending when the next cell header arrives, and
    // that header has to draw it. The second group is left open in the same way and is drawn by
    // the end of the pass.
    d.Add(HoleCell().ComponentWords(500));
    d.Add(Outer().Complex());
    d.Add(next);
    d.Add(HoleCell().ComponentWords(500));
    d.Add(Outer(3).Complex());
    PassRun r(d, kDouble);
    EXPECT_EQ(AreaCalls(r),
              (Calls{Fill(kMagenta), LineColor(kMagenta),
                     std::string("DrawPolyPolygon3D 101 1 [") + kRing + "]", Fill(kRed),
                     std::string("DrawPolyPolygon3D 101 1 [") + kRing + "]"}));
    // AreaCalls filters out red line colours, so the expected list above shows just the fill
    // colour for the second group. The full recording is searched here to check that the line
    // colour follows it directly.
    const Calls tail = r.From("SetFillColor 101 0x000000FF");
    ASSERT_GE(tail.size(), 3u);
    EXPECT_EQ(tail[1], LineColor(kRed));
}

// A failure has to come through from both places where a group draws: the multi-polygon sent at
// its end, and a hole drawn while the group is still collecting. The string in the first case is
// there to bring the components over the length that arms a group.
TEST(Decode3D, FailedGroupDrawingStopsThePass) {
    struct Case {
        const char* name;
        std::vector<Element> components;
        const char* slot;
    } const cases[] = {
        {"the group's multi-polygon",
         {Outer(), dgntest::LineString3D({{0, 0, 0}, {1, 1, 1}})},
         "DrawPolyPolygon"},
        {"a hole without colour drawn at once", {Outer(), HoleShape(2)}, "DrawPolyline"},
    };
    for (const auto& c : cases) {
        dgntest::RecordingCallback cb;
        cb.failSlot[c.slot] = E_ABORT;
        std::uint32_t parser = 0;
        ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
        // The line behind the group is never reached when the failure ends the pass, so a DrawLine
        // count of 0 shows that reading stopped, not just that an error was returned at the end.
        const DgnHandle file = cb.AddFile(
            Group(HoleCell(), c.components, {dgntest::Line3D({9, 9, 9}, {9, 9, 9})}).ToBytes());
        EXPECT_EQ(DgnOpenDesign(parser, file), S_OK);
        cb.FileOf(file).pos = 0;
        EXPECT_EQ(DgnReadDesign(parser, file, nullptr), E_ABORT) << c.name;
        EXPECT_EQ(cb.Count("DrawLine"), 0u) << c.name;
        DgnDestroyParser(parser);
    }
}

} // namespace
