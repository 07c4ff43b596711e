// The design's view-fill flag over every closed kind a solid fill linkage fills: with the
// flag clear each is drawn as the unfilled element of its kind (its outline, in its line
// colour), with the flag set or without a view-fill element it is filled.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pass_run.h"

namespace {

using dgntest::Calls;
using dgntest::Design;
using dgntest::Element;
using dgntest::PassRun;

// Line colour 3 (red) on level 1; the fill linkage says colour 2 (green).
constexpr const char* kLine = "SetLineColor 101 0x000000FF";
constexpr const char* kFill = "SetFillColor 101 0x0000FF00";
constexpr const char* kHoleFill = "SetFillColor 101 0xFFFFFFFF";
constexpr const char* kGroupLine = "SetLineColor 101 0x0000FF00";

Element Pen(Element e) {
    return e.Level(1).Symbology(3);
}
// The element with the fill linkage, or as it stands.
Element Fill(Element e, bool filled) {
    return filled ? e.Linkage(dgntest::FillColorLinkage(2)) : e;
}

const std::vector<dgntest::Point2> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
const std::vector<dgntest::Point3> kSquare3D = {
    {0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}, {0, 0, 1}};
const std::vector<dgntest::Point2> kHole = {{2, 2}, {3, 2}, {3, 3}, {2, 2}};

std::vector<Element> Boundary2D() {
    return {Pen(dgntest::Line2D({0, 0}, {10, 0})),
            Pen(dgntest::LineString2D({{10, 0}, {10, 10}, {0, 0}}))};
}
std::vector<Element> Boundary3D() {
    return {Pen(dgntest::Line3D({0, 0, 1}, {10, 0, 1})),
            Pen(dgntest::LineString3D({{10, 0, 1}, {10, 10, 1}, {0, 0, 1}}))};
}

// The design's elements of each kind, filled by a linkage or plain.
void Shape2D(Design& d, bool filled) {
    d.Add(Fill(Pen(dgntest::Shape2D(kSquare)), filled));
}
void ComplexShape2D(Design& d, bool filled) {
    d.AddGroup(Fill(Pen(dgntest::ComplexShapeHeader(2)), filled), Boundary2D());
}
void HoleComplexShape2D(Design& d, bool filled) {
    Element header = Pen(dgntest::ComplexShapeHeader(2));
    d.AddGroup(filled ? header.Hole() : header, Boundary2D());
}
void Ellipse2D(Design& d, bool filled) {
    d.Add(Fill(Pen(dgntest::Ellipse2D(0, 0, 10, 5)), filled));
}
void HoleCell2D(Design& d, bool filled) {
    d.AddGroup(Pen(dgntest::CellHeader2D("HOLES", {0, 0})).Hole(),
               {Fill(Pen(dgntest::Shape2D(kSquare)), filled), Pen(dgntest::Shape2D(kHole)).Hole()});
}
void SharedCellInstance2D(Design& d, bool filled) {
    d.AddGroup(dgntest::SharedCellDefinition("BOX"),
               {Fill(Pen(dgntest::Shape2D(kSquare)), filled)});
    dgntest::CellPlacement at;
    at.origin = {100, 0, 0};
    d.Add(Pen(dgntest::SharedCellInstance("BOX", at)));
}
void Shape3D(Design& d, bool filled) {
    d.Add(Fill(Pen(dgntest::Shape3D(kSquare3D)), filled));
}
void ComplexShape3D(Design& d, bool filled) {
    d.AddGroup(Fill(Pen(dgntest::ComplexShapeHeader(2)), filled), Boundary3D());
}
void HoleCell3D(Design& d, bool filled) {
    d.AddGroup(
        Pen(dgntest::CellHeader3D("HOLES", {0, 0, 0})).Hole(),
        {Fill(Pen(dgntest::Shape3D(kSquare3D)), filled),
         Fill(Pen(dgntest::Shape3D({{2, 2, 1}, {3, 2, 1}, {3, 3, 1}, {2, 2, 1}})).Hole(), filled)});
}
void Ellipse3D(Design& d, bool filled) {
    d.Add(Fill(Pen(dgntest::Ellipse3D({0, 0, 1}, 10, 5)), filled));
}

// The view-fill element's bit for the active view (view 1) clear (every other view's set),
// set, or no view-fill element at all.
enum class Flag { kClear, kSet, kAbsent };

Design WithFlag(bool is3D, Flag flag, void (*add)(Design&, bool), bool filled) {
    dgntest::HeaderOptions options;
    options.is3D = is3D;
    options.activeView = 1;
    Design d;
    d.Add(dgntest::DesignHeader(options));
    if (flag != Flag::kAbsent) d.Add(dgntest::ViewFill(flag == Flag::kSet ? 0x01 : 0xFE));
    add(d, filled);
    return d;
}

// The fill colours the callback was sent and its primitives, each primitive cut after its
// first point and preceded by the line colour in force when it came.
Calls Seen(const PassRun& r) {
    Calls out;
    std::string line = "no line colour";
    for (const auto& call : r.cb.Calls()) {
        if (call.rfind("SetLineColor", 0) == 0) {
            line = call;
        } else if (call.rfind("SetFillColor", 0) == 0) {
            out.push_back(call);
        } else if (call.rfind("Draw", 0) == 0) {
            std::istringstream words(call);
            std::string slot, block, count, first;
            words >> slot >> block >> count >> first;
            out.push_back(line);
            out.push_back(slot + " " + block + " " + count + " " + first);
        }
    }
    return out;
}

TEST(ViewFill, DecidesTheSolidFillOfEveryClosedKind) {
    struct Case {
        const char* name;
        bool is3D;
        void (*add)(Design&, bool filled);
        Calls shown;   // the flag set, or no view-fill element
        Calls outline; // the flag clear
    } const cases[] = {
        {"2-D shape",
         false,
         Shape2D,
         {kFill, kLine, "DrawPolygon 101 5 0,0"},
         {kLine, "DrawPolyline 101 5 0,0"}},
        {"complex shape",
         false,
         ComplexShape2D,
         {kFill, kLine, "DrawPolygon 101 5 0,0"},
         {kLine, "DrawPolyline 101 4 0,0"}},
        {"complex shape with the hole bit",
         false,
         HoleComplexShape2D,
         {kHoleFill, kLine, "DrawPolygon 101 5 0,0"},
         {kLine, "DrawPolyline 101 4 0,0"}},
        {"ellipse",
         false,
         Ellipse2D,
         {kFill, kLine, "DrawPolygon 101 62 10,0"},
         {kLine, "DrawPolyline 101 62 10,0"}},
        // Each ring an outline, the hole's too, in the line colour of the components.
        {"grouped-hole cell",
         false,
         HoleCell2D,
         {kFill, kGroupLine, "DrawPolyPolygon 101 2 [0,0"},
         {kLine, "DrawPolyline 101 5 0,0", kLine, "DrawPolyline 101 4 2,2"}},
        // The master's flag holds inside an instance, whose block is 102 and whose
        // components send their own colour as the fill colour first.
        {"shared-cell instance of a filled shape",
         false,
         SharedCellInstance2D,
         {"SetFillColor 102 0x000000FF", "SetFillColor 102 0x0000FF00",
          "SetLineColor 102 0x000000FF", "DrawPolygon 102 5 100,0"},
         {"SetFillColor 102 0x000000FF", "SetLineColor 102 0x000000FF",
          "DrawPolyline 102 5 100,0"}},
        {"3-D shape",
         true,
         Shape3D,
         {kFill, kLine, "DrawPolygon 101 5 0,0"},
         {kLine, "DrawPolyline 101 5 0,0"}},
        {"3-D complex shape",
         true,
         ComplexShape3D,
         {kFill, kLine, "DrawPolygon 101 5 0,0"},
         {kLine, "DrawPolyline 101 4 0,0"}},
        // A 3-D ring without a colour is drawn at once.
        {"3-D grouped-hole cell",
         true,
         HoleCell3D,
         {kFill, kGroupLine, "DrawPolyPolygon 101 2 [0,0"},
         {kLine, "DrawPolyline 101 5 0,0", kLine, "DrawPolyline 101 4 2,2"}},
        {"3-D ellipse",
         true,
         Ellipse3D,
         {kFill, kLine, "DrawPolygon 101 32 10,0"},
         {kLine, "DrawPolyline 101 32 10,0"}},
    };
    for (const auto& c : cases) {
        for (Flag flag : {Flag::kSet, Flag::kAbsent}) {
            PassRun r(WithFlag(c.is3D, flag, c.add, true));
            EXPECT_EQ(r.read, S_OK) << c.name;
            EXPECT_EQ(Seen(r), c.shown) << c.name << (flag == Flag::kSet ? ", set" : ", absent");
        }
        PassRun off(WithFlag(c.is3D, Flag::kClear, c.add, true));
        EXPECT_EQ(off.read, S_OK) << c.name;
        EXPECT_EQ(Seen(off), c.outline) << c.name;
        // Exactly the calls of the same design drawn without a fill at all.
        PassRun plain(WithFlag(c.is3D, Flag::kClear, c.add, false));
        EXPECT_EQ(off.cb.Calls(), plain.cb.Calls()) << c.name;
        EXPECT_TRUE(off.cb.BracketErrors().empty()) << c.name;
    }
}

TEST(ViewFill, HatchesAreLeftAsTheyWere) {
    // A hatched shape follows the flag as it always did (hatch lines only where fills
    // are shown); a hatched complex shape is hatched either way.
    struct Case {
        const char* name;
        void (*add)(Design&, bool);
        std::size_t linesOff, linesOn;
    } const cases[] = {
        {"shape",
         [](Design& d, bool) {
             d.Add(Pen(dgntest::Shape2D(kSquare)).Linkage(dgntest::HatchLinkage(0x1B83, 4.0, 0.0)));
         },
         0, 2},
        {"complex shape",
         [](Design& d, bool) {
             d.AddGroup(Pen(dgntest::ComplexShapeHeader(1))
                            .Linkage(dgntest::HatchLinkage(0x1B83, 4.0, 0.0)),
                        {Pen(dgntest::LineString2D(kSquare))});
         },
         2, 2},
    };
    for (const auto& c : cases) {
        PassRun off(WithFlag(false, Flag::kClear, c.add, true));
        PassRun on(WithFlag(false, Flag::kSet, c.add, true));
        EXPECT_EQ(off.cb.Count("DrawLine"), c.linesOff) << c.name;
        EXPECT_EQ(on.cb.Count("DrawLine"), c.linesOn) << c.name;
        EXPECT_EQ(off.cb.Count("DrawPolyline"), 1u) << c.name;
        EXPECT_EQ(off.cb.Count("SetFillColor"), 0u) << c.name;
    }
}

} // namespace
