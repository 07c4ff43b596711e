// Complex shapes: collection of the components' points, the finish by the dispatcher's
// tail (outline, solid fill, hole colour, hatch), counting and the point limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "direct_run.h"
#include "parser_probe.h"
#include "pass_run.h"

namespace {

using dgntest::Calls;
using dgntest::Design;
using dgntest::Element;
using dgntest::PassRun;

Element Header(std::uint16_t components) {
    return dgntest::ComplexShapeHeader(components).Level(7).Symbology(2);
}

Element Filled(std::uint16_t components, std::uint16_t color) {
    return Header(components).Linkage(dgntest::FillColorLinkage(color));
}

Design Complex(Element header, std::vector<Element> components, std::vector<Element> after = {}) {
    Design d;
    d.Add(dgntest::DesignHeader());
    d.AddGroup(std::move(header), std::move(components));
    for (auto& e : after)
        d.Add(e);
    return d;
}

Element Line() {
    return dgntest::Line2D({0, 0}, {10, 0});
}
Element String() {
    return dgntest::LineString2D({{10, 0}, {10, 10}, {0, 0}});
}

TEST(ComplexShape2D, Finishing) {
    struct Case {
        const char* name;
        Design design;
        Calls drawn;
    } const cases[] = {
        {"two components: the repeated joint is dropped",
         Complex(Header(2), {Line(), String()}),
         {"DrawPolyline 101 4 0,0 10,0 10,10 0,0"}},
        {"filled: closed by a fifth point",
         Complex(Filled(2, 5), {Line(), String()}),
         {"SetFillColor 101 0x00FF00FF", "DrawPolygon 101 5 0,0 10,0 10,10 0,0 0,0"}},
        {"hole bit: the hole colour",
         Complex(Header(2).Hole(), {Line(), String()}),
         {"SetFillColor 101 0xFFFFFFFF", "DrawPolygon 101 5 0,0 10,0 10,10 0,0 0,0"}},
        {"three lines",
         Complex(Filled(3, 3), {dgntest::Line2D({0, 0}, {5, 0}), dgntest::Line2D({5, 0}, {5, 5}),
                                dgntest::Line2D({5, 5}, {0, 0})}),
         {"SetFillColor 101 0x000000FF", "DrawPolygon 101 5 0,0 5,0 5,5 0,0 0,0"}},
        {"joints kept where they differ",
         Complex(Header(2), {dgntest::Line2D({0, 0}, {1, 0}), dgntest::Line2D({2, 0}, {3, 3})}),
         {"DrawPolyline 101 4 0,0 1,0 2,0 3,3"}},
        {"curve and line string components",
         Complex(Header(2), {dgntest::Curve2D({{9, 9}, {9, 9}, {1, 1}, {2, 2}, {9, 9}, {9, 9}}),
                             dgntest::LineString2D({{2, 2}, {3, 1}})}),
         {"DrawPolyline 101 3 1,1 2,2 3,1"}},
        {"no components: finished at the header with nothing to draw",
         Complex(Filled(0, 5), {}),
         {"SetFillColor 101 0x00FF00FF"}},
        {"a shape inside is drawn on its own and not counted",
         Complex(Header(2), {Line(), dgntest::Shape2D({{7, 7}, {8, 8}}), String()}),
         {"DrawPolyline 101 2 7,7 8,8", "DrawPolyline 101 4 0,0 10,0 10,10 0,0"}},
        {"knots count as components",
         Complex(Header(3), {Line(), Element(26), String()}, {dgntest::Line2D({1, 2}, {3, 4})}),
         {"DrawPolyline 101 4 0,0 10,0 10,10 0,0", "DrawLine 101 1 2 3 4"}},
        {"a string or curve without vertices still counts",
         Complex(Header(4),
                 {Line(), dgntest::LineString2D({}),
                  dgntest::Curve2D({{1, 1}, {2, 2}, {3, 3}, {4, 4}}), String()},
                 {dgntest::Line2D({1, 2}, {3, 4})}),
         {"DrawPolyline 101 4 0,0 10,0 10,10 0,0", "DrawLine 101 1 2 3 4"}},
    };
    for (const auto& c : cases) {
        PassRun r(c.design);
        EXPECT_EQ(r.read, S_OK) << c.name;
        EXPECT_EQ(r.Drawn(), c.drawn) << c.name;
    }
}

TEST(ComplexShape2D, FinishSendsTheHeadersPenState) {
    PassRun r(Complex(Header(2), {Line().Level(3).Symbology(1, 4), String().Level(3)}));
    // After the last component's own pen state, the header's level 7 and colour 2 apply.
    const Calls tail = r.From("SetLevel 101 6");
    ASSERT_GE(tail.size(), 3u);
    EXPECT_EQ(tail[1], "SetLineStyle 101 0");
    EXPECT_EQ(tail[2], "SetLineColor 101 0x0000FF00");
    EXPECT_EQ(r.cb.Calls()[r.cb.Calls().size() - 2], "DrawPolyline 101 4 0,0 10,0 10,10 0,0");
}

TEST(ComplexShape2D, HatchedBoundary) {
    // A hatch at 0 degrees every 4 units across a 10 x 10 square, then the outline; the
    // hatch lines are drawn at weight 0 and the header's weight 2 comes back.
    const Element square = dgntest::LineString2D({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    PassRun r(Complex(Header(1).Symbology(2, 2).Linkage(dgntest::HatchLinkage(0x1B83, 4.0, 0.0)),
                      {square}));
    const Calls hatch = r.cb.CallsStartingWith("DrawLine");
    EXPECT_EQ(hatch, (Calls{"DrawLine 101 0 4 10 4", "DrawLine 101 0 8 10 8"}));
    const Calls fromHatch = r.From("DrawLine");
    const Calls& calls = r.cb.Calls();
    const std::size_t first = calls.size() - fromHatch.size();
    ASSERT_GT(first, 0u);
    EXPECT_EQ(calls[first - 1], "SetLineWeight 101 0");
    EXPECT_EQ(r.cb.Calls()[r.cb.Calls().size() - 3], "SetLineWeight 101 2");
    EXPECT_EQ(r.cb.Calls()[r.cb.Calls().size() - 2], "DrawPolyline 101 5 0,0 10,0 10,10 0,10 0,0");
}

TEST(ComplexShape2D, ComponentRefusedAtThePointLimitStillCounts) {
    // Four strings of 1,000 points fill 4,000 of the 4,096 places; the fifth would pass the
    // limit and is refused, yet counted, so the shape ends after it as its header says and
    // the line after the shape is drawn on its own.
    auto string = [](int k) {
        std::vector<dgntest::Point2> v(1000);
        for (int i = 0; i < 1000; ++i)
            v[i] = {k * 1000 + i, k};
        return dgntest::LineString2D(v);
    };
    PassRun r(Complex(Header(5), {string(0), string(1), string(2), string(3), string(4)},
                      {dgntest::Line2D({1, 2}, {3, 4})}));
    const Calls lines = r.cb.CallsStartingWith("DrawPolyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("DrawPolyline 101 4000 0,0 ", 0), 0u);
    EXPECT_NE(lines[0].find(" 3999,3"), std::string::npos);
    EXPECT_EQ(lines[0].find(",4 "), std::string::npos);
    EXPECT_EQ(r.cb.CallsStartingWith("DrawLine"), Calls{"DrawLine 101 1 2 3 4"});
}

TEST(ComplexShape2D, LargestFilledShapeStillCloses) {
    // 4,095 points is the most a collection keeps; the closing point still fits.
    std::vector<Element> strings;
    int total = 0;
    for (int k = 0; total < 4095; ++k) {
        const int n = std::min(1000, 4095 - total);
        std::vector<dgntest::Point2> v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            v[i] = {total + i, 1};
        total += n;
        strings.push_back(dgntest::LineString2D(v));
    }
    PassRun r(Complex(Filled(static_cast<std::uint16_t>(strings.size()), 1), strings));
    const Calls polygons = r.cb.CallsStartingWith("DrawPolygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].rfind("DrawPolygon 101 4096 0,1 1,1", 0), 0u);
    EXPECT_EQ(polygons[0].substr(polygons[0].size() - 11), " 4094,1 0,1");
}

TEST(ComplexShape2D, NewHeaderDropsTheOpenOne) {
    Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(Header(3).ComponentWords(0));
    d.Add(dgntest::Line2D({50, 50}, {60, 60}).Complex());
    // The first header still waits for two components; a new one among its components
    // starts afresh and its first component keeps its first point.
    d.AddGroup(Header(2).Complex(), {dgntest::Line2D({60, 60}, {0, 0}), String()});
    PassRun r(d);
    EXPECT_EQ(r.Drawn(), Calls{"DrawPolyline 101 5 60,60 0,0 10,0 10,10 0,0"});
}

TEST(ComplexShape2D, NewHeaderOfItsOwnEndsTheOpenOne) {
    // The first header still waits for two components; a header without the complex bit
    // is no component of it, so the first is drawn with what it collected.
    Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(Header(3).ComponentWords(0));
    d.Add(dgntest::Line2D({50, 50}, {60, 60}).Complex());
    d.AddGroup(Header(2), {dgntest::Line2D({60, 60}, {0, 0}), String()});
    PassRun r(d);
    EXPECT_EQ(r.Drawn(), (Calls{"DrawPolyline 101 2 50,50 60,60",
                                "DrawPolyline 101 5 60,60 0,0 10,0 10,10 0,0"}));
}

TEST(ComplexShape2D, ComponentsOnHiddenLevelsAreNotCounted) {
    dgntest::DirectRun r;
    r.sc.levelOn[4] = 0; // level 5 off
    r.DispatchGroup(Header(2),
                    {Line(), String().Level(5), dgntest::LineString2D({{0, 0}, {1, 1}})});
    EXPECT_EQ(r.Drawn(), Calls{"DrawPolyline 101 4 0,0 10,0 0,0 1,1"});
}

TEST(ComplexShape3D, CollectsAndFinishesInThreeDimensions) {
    struct Case {
        const char* name;
        Element header;
        Calls drawn;
    } const cases[] = {
        {"outline", Header(2), {"DrawPolyline 101 3 0,0 10,0 10,10"}},
        {"fill colour with the header's level",
         Filled(2, 3),
         {"SetFillColor 101 0x000000FF", "DrawPolygon 101 4 0,0 10,0 10,10 0,0"}},
        {"hole bit",
         Header(2).Hole(),
         {"SetFillColor 101 0xFFFFFFFF", "DrawPolygon 101 4 0,0 10,0 10,10 0,0"}},
        // A pattern linkage gives no hatch in 3-D.
        {"pattern ignored",
         Header(2).Linkage(dgntest::HatchLinkage(0x1B83, 4.0, 0.0)),
         {"DrawPolyline 101 3 0,0 10,0 10,10"}},
    };
    for (const auto& c : cases) {
        dgntest::DirectRun r(true);
        r.Dispatch(c.header);
        const std::int32_t a[6] = {0, 0, 1, 10, 0, 2};
        const std::int32_t b[6] = {10, 0, 2, 10, 10, 3};
        EXPECT_EQ(r.parser.AppendComplexPoints3D(2, a), 0) << c.name;
        EXPECT_EQ(r.parser.AppendComplexPoints3D(2, b), 0) << c.name;
        // The tail runs after the next element through the dispatcher.
        r.Dispatch(Element(7));
        EXPECT_EQ(r.Drawn(), c.drawn) << c.name;
        EXPECT_FALSE(r.parser.Area().inComplexShape) << c.name;
    }
}

TEST(ComplexShape3D, FilledShapeTakesTheHeadersLevelForItsColour) {
    dgntest::DirectRun r(true);
    DgnParserProbe::LevelSymbology(r.parser).on = 1;
    DgnParserProbe::LevelSymbology(r.parser).colorOverride = 1;
    DgnParserProbe::LevelSymbology(r.parser).words[6] = 4 << 8; // level 7 draws in colour 4
    r.Dispatch(Filled(1, 3));
    const std::int32_t a[6] = {0, 0, 0, 10, 0, 0};
    r.parser.AppendComplexPoints3D(2, a);
    r.Dispatch(Element(7));
    EXPECT_EQ(r.cb.CallsStartingWith("SetFillColor"), Calls{"SetFillColor 101 0x0000FFFF"});
}

TEST(ComplexShape2D, FilledShapeFillsInItsOwnColourUnderALevelOverride) {
    // Unlike the 3-D finisher, the 2-D one sends the fill colour with level 0, which takes
    // no level override: the shape fills in its linkage's colour 3 while its pen takes its
    // level's colour 4.
    dgntest::HeaderOptions o;
    o.views[0].flags |= dgntest::kViewLevelSymbology;
    std::vector<std::uint16_t> levels(63, 0);
    levels[6] = 4 << 8; // level 7 draws in colour 4
    Design d;
    d.Add(dgntest::DesignHeader(o));
    d.Add(dgntest::LevelSymbology(5, levels)); // code 5: the colour is overridden
    d.AddGroup(Filled(2, 3), {Line(), String()});
    const PassRun r(d);
    ASSERT_EQ(r.read, S_OK);
    EXPECT_EQ(r.cb.CallsStartingWith("SetFillColor"), Calls{"SetFillColor 101 0x000000FF"});
    EXPECT_EQ(r.cb.CallsStartingWith("SetLineColor").back(), "SetLineColor 101 0x0000FFFF");
    EXPECT_EQ(r.cb.Count("DrawPolygon"), 1u);
}

TEST(ComplexShape, AppendingEdgeCases) {
    dgntest::DirectRun r;
    const std::int32_t p[4] = {1, 2, 3, 4};
    EXPECT_EQ(r.parser.AppendComplexPoints2D(2, p), 1); // nothing is open
    r.Dispatch(Header(5).ComponentWords(0));
    EXPECT_EQ(r.parser.AppendComplexPoints2D(0, p), 0);
    EXPECT_EQ(r.parser.AppendComplexPoints2D(-3, p), 0);
    EXPECT_EQ(r.parser.AppendComplexPoints3D(1, p), 1); // a 3-D component of a 2-D shape
    EXPECT_EQ(r.parser.Area().complexPointCount, 0);
    EXPECT_EQ(r.parser.Area().ComplexComponentsLeft(), 2u); // every one of them counted
    EXPECT_EQ(r.parser.AppendComplexPoints2D(2, p), 0);
    EXPECT_EQ(r.parser.Area().complexPointCount, 2);
}

} // namespace
