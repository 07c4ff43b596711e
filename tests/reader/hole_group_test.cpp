// Grouped holes: cells whose closed components become rings of one multi-polygon, the
// three flush forms, the count-down over the cell's words, and the area state that a
// nested pass sets aside.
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

// Colour 5 of the default table, resolved.
constexpr const char* kMagenta = "0x00FF00FF";
constexpr const char* kRed = "0x000000FF";

Element Cell() {
    return dgntest::CellHeader2D("HOLES", {0, 0}).Hole();
}

// 47 words with its linkage.
Element Outer(std::uint16_t color = 5) {
    return dgntest::Shape2D({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})
        .Linkage(dgntest::FillColorLinkage(color));
}
// 35 words each.
Element Hole(int at) {
    return dgntest::Shape2D({{at, at}, {at + 1, at}, {at + 1, at + 1}, {at, at}}).Hole();
}
Element Plain(int at) {
    return dgntest::Shape2D({{at, at}, {at + 2, at}, {at + 2, at + 2}, {at, at}});
}

struct Group {
    Element header;
    std::vector<Element> components;
    std::uint32_t extraWords = 0; // words the header claims beyond its components
};

Design Cells(std::vector<Group> groups, std::vector<Element> after = {}) {
    Design d;
    d.Add(dgntest::DesignHeader());
    for (auto& g : groups) {
        std::uint32_t words = g.extraWords;
        for (const auto& c : g.components)
            words += static_cast<std::uint32_t>(c.WordCount());
        d.Add(g.header.ComponentWords(words));
        for (auto& c : g.components)
            d.Add(c.Complex());
    }
    for (auto& e : after)
        d.Add(e);
    return d;
}

// The calls from the k-th before the first call starting with `prefix` up to it.
Calls Around(const Calls& calls, const std::string& prefix, std::size_t before) {
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind(prefix, 0) == 0 && i >= before)
            return Calls(calls.begin() + static_cast<std::ptrdiff_t>(i - before),
                         calls.begin() + static_cast<std::ptrdiff_t>(i + 1));
    return {};
}

std::string Color(const char* slot, const char* color) {
    return std::string(slot) + " 101 " + color;
}

const char* const kSquare = "0,0 10,0 10,10 0,10 0,0";
const char* const kHole2 = "2,2 3,2 3,3 2,2";
const char* const kHole5 = "5,5 6,5 6,6 5,5";

TEST(HoleGroup2D, EndOfGroupForm) {
    struct Case {
        const char* name;
        Design design;
        Calls drawn; // the primitives, each after the colours set for it
    } const cases[] = {
        {"outer boundary and two holes: one multi-polygon after the third shape",
         Cells({{Cell(), {Outer(), Hole(2), Hole(5)}}}),
         {Color("SetLineColor", kMagenta), Color("SetFillColor", kMagenta),
          std::string("DrawPolyPolygon 101 3 [") + kSquare + "] [" + kHole2 + "] [" + kHole5 +
              "]"}},
        {"a single filled ring is an outline in the group's colour",
         Cells({{Cell(), {Outer()}}}),
         {Color("SetLineColor", kMagenta), Color("SetFillColor", kMagenta),
          std::string("DrawPolyline 101 5 ") + kSquare}},
        {"no fill colour: every ring an outline",
         Cells({{Cell(), {Plain(0), Plain(4), Hole(2)}}}),
         {"DrawPolyline 101 4 0,0 2,0 2,2 0,0", "DrawPolyline 101 4 4,4 6,4 6,6 4,4",
          std::string("DrawPolyline 101 4 ") + kHole2}},
        {"the linkage bit arms a 2-D cell too",
         Cells({{dgntest::CellHeader2D("HOLES", {0, 0}).Linkage(dgntest::AssocIdLinkage(9)),
                 {Outer(), Hole(2)}}}),
         {Color("SetLineColor", kMagenta), Color("SetFillColor", kMagenta),
          std::string("DrawPolyPolygon 101 2 [") + kSquare + "] [" + kHole2 + "]"}},
        {"a cell without the hole or linkage bit groups nothing",
         Cells({{dgntest::CellHeader2D("PLAIN", {0, 0}), {Plain(0), Hole(2)}}}),
         {"DrawPolyline 101 4 0,0 2,0 2,2 0,0", std::string("DrawPolyline 101 4 ") + kHole2}},
        {"components shorter than the cell header are not grouped",
         Cells({{Cell(), {Hole(2)}}}),
         {std::string("DrawPolyline 101 4 ") + kHole2}},
    };
    for (const auto& c : cases) {
        PassRun r(c.design);
        EXPECT_EQ(r.read, S_OK) << c.name;
        Calls drawn;
        for (const auto& call : r.cb.Calls())
            if (call.rfind("Draw", 0) == 0 || call.rfind("SetFillColor", 0) == 0 ||
                (call.rfind("SetLineColor", 0) == 0 && call.find(kMagenta) != std::string::npos))
                drawn.push_back(call);
        EXPECT_EQ(drawn, c.drawn) << c.name;
        EXPECT_TRUE(r.cb.BracketErrors().empty()) << c.name;
    }
}

TEST(HoleGroup2D, CellHeaderForm) {
    // Fill colour first, then the line colour, and a multi-polygon even of one ring.
    struct Case {
        const char* name;
        Design design;
        std::string polygon;
    } const cases[] = {
        {"the next cell header flushes",
         Cells({{Cell(), {Outer()}, 500}, {dgntest::CellHeader2D("NEXT", {0, 0}), {}}}),
         std::string("DrawPolyPolygon 101 1 [") + kSquare + "]"},
        {"the end of the pass flushes", Cells({{Cell(), {Outer(), Hole(2)}, 500}}),
         std::string("DrawPolyPolygon 101 2 [") + kSquare + "] [" + kHole2 + "]"},
    };
    for (const auto& c : cases) {
        PassRun r(c.design);
        EXPECT_EQ(
            Around(r.cb.Calls(), "DrawPolyPolygon", 2),
            (Calls{Color("SetFillColor", kMagenta), Color("SetLineColor", kMagenta), c.polygon}))
            << c.name;
        EXPECT_EQ(r.cb.Count("DrawPolyPolygon"), 1u) << c.name;
    }
}

TEST(HoleGroup2D, NewOuterBoundaryFlushesTheRingsBeforeIt) {
    // The second outer boundary keeps colour 5 in 2-D when it has no linkage of its own,
    // and takes colour 3 when it has one.
    const Element second = dgntest::Shape2D({{20, 20}, {30, 20}, {30, 30}, {20, 20}});
    for (bool ownColor : {false, true}) {
        Element outer2 = second;
        if (ownColor) outer2.Linkage(dgntest::FillColorLinkage(3));
        PassRun r(Cells({{Cell(), {Outer(), Hole(2), outer2, Hole(5)}}}));
        const char* color2 = ownColor ? kRed : kMagenta;
        const Calls polygons = r.cb.CallsStartingWith("DrawPolyPolygon");
        ASSERT_EQ(polygons.size(), 2u) << ownColor;
        EXPECT_EQ(polygons[0],
                  std::string("DrawPolyPolygon 101 2 [") + kSquare + "] [" + kHole2 + "]");
        EXPECT_EQ(polygons[1],
                  std::string("DrawPolyPolygon 101 2 [20,20 30,20 30,30 20,20] [") + kHole5 + "]");
        EXPECT_EQ(Around(r.cb.Calls(), "DrawPolyPolygon", 2)[0], Color("SetFillColor", kMagenta));
        const Calls tail = r.From("DrawPolyPolygon 101 2 [20");
        const Calls all = r.cb.Calls();
        const std::size_t at = all.size() - tail.size();
        EXPECT_EQ(all[at - 2], Color("SetLineColor", color2)) << ownColor;
        EXPECT_EQ(all[at - 1], Color("SetFillColor", color2)) << ownColor;
    }
}

TEST(HoleGroup2D, CellWithoutLevelsIsPassedOver) {
    // Its body is skipped unread and no group stays armed: the filled shape after it is
    // drawn as a filled shape, not kept as a ring.
    const std::array<std::uint16_t, 4> none{0, 0, 0, 0};
    for (std::uint32_t extra : {0u, 1u}) {
        Design d;
        d.Add(dgntest::DesignHeader());
        std::vector<Element> body = {Outer(), Hole(2)};
        d.AddGroup(dgntest::CellHeader2D("EMPTY", {0, 0}, none).Hole(), body);
        for (std::uint32_t i = 0; i < extra; ++i)
            d.Add(dgntest::Line2D({9, 9}, {9, 9}));
        d.Add(Outer());
        PassRun r(d);
        EXPECT_EQ(r.read, S_OK);
        Calls expected = {Color("SetFillColor", kMagenta),
                          std::string("DrawPolygon 101 5 ") + kSquare};
        expected.insert(expected.begin(), extra, "DrawLine 101 9 9 9 9");
        EXPECT_EQ(r.Drawn(), expected) << extra;
    }
}

TEST(HoleGroup2D, BodyWordsSkippedWhenTheCellHasNoLevels) {
    // A cell header whose length says 200 words of components, none of them elements:
    // exactly those words are passed over.
    const std::array<std::uint16_t, 4> none{0, 0, 0, 0};
    Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(dgntest::CellHeader2D("EMPTY", {0, 0}, none).Hole().ComponentWords(200));
    d.AddRaw(std::vector<std::uint8_t>(400, 0xEE));
    d.Add(dgntest::Line2D({1, 2}, {3, 4}));
    PassRun r(d);
    EXPECT_EQ(r.read, S_OK);
    EXPECT_EQ(r.Drawn(), Calls{"DrawLine 101 1 2 3 4"});
}

TEST(HoleGroup2D, FilledComplexShapeBecomesARing) {
    Design d;
    d.Add(dgntest::DesignHeader());
    const Element header =
        dgntest::ComplexShapeHeader(2).Linkage(dgntest::FillColorLinkage(5)).Complex();
    Element hole = Hole(2);
    const std::vector<Element> cell = {header, dgntest::Line2D({0, 0}, {10, 0}).Complex(),
                                       dgntest::LineString2D({{10, 0}, {10, 10}, {0, 0}}).Complex(),
                                       hole.Complex()};
    std::uint32_t words = 0;
    for (const auto& e : cell)
        words += static_cast<std::uint32_t>(e.WordCount());
    d.Add(Cell().ComponentWords(words));
    for (const auto& e : cell)
        d.Add(e);
    PassRun r(d);
    EXPECT_EQ(r.cb.CallsStartingWith("DrawPoly"),
              Calls{std::string("DrawPolyPolygon 101 2 [0,0 10,0 10,10 0,0] [") + kHole2 + "]"});
    EXPECT_EQ(Around(r.cb.Calls(), "DrawPolyPolygon", 1)[0], Color("SetFillColor", kMagenta));
}

TEST(HoleGroup2D, FilledDrawingResultIsTheElementsResult) {
    for (const char* slot : {"DrawPolyPolygon", "DrawPolyline"}) {
        dgntest::RecordingCallback cb;
        cb.failSlot[slot] = E_ABORT;
        std::uint32_t parser = 0;
        ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
        const bool single = std::string(slot) == "DrawPolyline";
        std::vector<Element> components = {Outer()};
        if (!single) components.push_back(Hole(2));
        const DgnHandle file =
            cb.AddFile(Cells({{Cell(), components}}, {dgntest::Line2D({1, 1}, {2, 2})}).ToBytes());
        EXPECT_EQ(DgnReadDesign(parser, file, nullptr), E_ABORT) << slot;
        EXPECT_EQ(cb.Count("DrawLine"), 0u) << slot;
        DgnDestroyParser(parser);
    }
}

TEST(HoleGroup2D, UnfilledFlushKeepsTheElementsResult) {
    dgntest::RecordingCallback cb;
    cb.failSlot["DrawPolyline"] = E_ABORT;
    std::uint32_t parser = 0;
    ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    const DgnHandle file = cb.AddFile(
        Cells({{Cell(), {Plain(0), Plain(4)}}}, {dgntest::Line2D({1, 1}, {2, 2})}).ToBytes());
    EXPECT_EQ(DgnReadDesign(parser, file, nullptr), S_OK);
    EXPECT_EQ(cb.Count("DrawLine"), 1u);
    DgnDestroyParser(parser);
}

TEST(HoleGroup2D, DroppedComponentsDoNotCountDown) {
    // The hole on a hidden level is not counted, so the group is still open after the
    // cell and takes the component after it as a ring too.
    dgntest::DirectRun r;
    r.sc.levelOn[5] = 0;
    r.DispatchGroup(Cell(), {Outer(), Hole(2).Level(6)});
    EXPECT_TRUE(r.Drawn().empty());
    EXPECT_GT(r.parser.Area().holeGroupWords, 0);
    r.Dispatch(Hole(5).Complex());
    EXPECT_EQ(r.parser.Area().holeGroupWords, 0);
    EXPECT_EQ(r.cb.CallsStartingWith("DrawPoly"),
              Calls{std::string("DrawPolyPolygon 101 2 [") + kSquare + "] [" + kHole5 + "]"});
}

TEST(HoleGroup3D, FlushFormsAndColours) {
    // The 3-D ring store, filled through the ring operations as the 3-D shape decoder
    // does, and drawn with the 3-D emitters.
    dgntest::DirectRun r(true);
    r.sc.SetDoubleOutput(true);
    // The group's words are those of one element, which ends the cell.
    const Element last = Element(7).Words(std::vector<std::uint16_t>(100, 0));
    const DgnElementView cell =
        r.Load(dgntest::CellHeader3D("HOLES", {0, 0, 0})
                   .Hole()
                   .ComponentWords(static_cast<std::uint32_t>(last.WordCount())));
    r.parser.ArmHoleGroup(r.sc, cell);
    ASSERT_EQ(r.parser.Area().holeGroupWords, static_cast<int>(last.WordCount()));

    std::int32_t outer[9] = {0, 0, 1, 10, 0, 1, 10, 10, 1};
    const DgnElementView filled =
        r.Load(dgntest::Shape3D({{0, 0, 1}}).Linkage(dgntest::FillColorLinkage(5)));
    EXPECT_EQ(r.parser.AddShapeRing3D(r.sc, filled, outer, 3), 0);
    std::int32_t hole[9] = {2, 2, 1, 3, 2, 1, 3, 3, 1};
    const DgnElementView holeFilled =
        r.Load(dgntest::Shape3D({{0, 0, 1}}).Hole().Linkage(dgntest::FillColorLinkage(5)));
    EXPECT_EQ(r.parser.AddShapeRing3D(r.sc, holeFilled, hole, 3), 0);
    EXPECT_TRUE(r.Drawn().empty());

    // The end of the cell: fill colour, line colour, multi-polygon of 3-D rings.
    r.Dispatch(last);
    EXPECT_EQ(r.cb.Calls().size() >= 3, true);
    const Calls& calls = r.cb.Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], Color("SetFillColor", kMagenta));
    EXPECT_EQ(calls[calls.size() - 2], Color("SetLineColor", kMagenta));
    EXPECT_EQ(calls.back(), "DrawPolyPolygon3D 101 2 [0,0,1 10,0,1 10,10,1] [2,2,1 3,2,1 3,3,1]");
}

TEST(HoleGroup3D, HoleWithoutColourIsDrawnAtOnceAndResetsTheGroup) {
    dgntest::DirectRun r(true);
    r.parser.ArmHoleGroup(
        r.sc, r.Load(dgntest::CellHeader3D("HOLES", {0, 0, 0}).Hole().ComponentWords(500)));
    std::int32_t outer[6] = {0, 0, 0, 10, 0, 0};
    r.parser.AddShapeRing3D(
        r.sc, r.Load(dgntest::Shape3D({{0, 0, 0}}).Linkage(dgntest::FillColorLinkage(5))), outer,
        2);
    std::int32_t hole[6] = {1, 1, 0, 2, 2, 0};
    EXPECT_EQ(r.parser.AddShapeRing3D(r.sc, r.Load(dgntest::Shape3D({{0, 0, 0}}).Hole()), hole, 2),
              0);
    EXPECT_EQ(r.Drawn(), Calls{"DrawPolyline 101 2 1,1 2,2"});
    // The stored ring is now flushed as an outline.
    r.parser.FlushHoleGroup(r.sc);
    EXPECT_EQ(r.Drawn(), (Calls{"DrawPolyline 101 2 1,1 2,2", "DrawPolyline 101 2 0,0 10,0"}));
    EXPECT_EQ(r.parser.Area().holeRingCount, 0);
}

TEST(HoleGroup3D, CellArmsOnlyWithTheHoleBit) {
    dgntest::DirectRun r(true);
    r.parser.ArmHoleGroup(r.sc, r.Load(dgntest::CellHeader3D("X", {0, 0, 0})
                                           .Linkage(dgntest::AssocIdLinkage(4))
                                           .ComponentWords(500)));
    EXPECT_EQ(r.parser.Area().holeGroupWords, 0);
    r.parser.ArmHoleGroup(r.sc,
                          r.Load(dgntest::CellHeader3D("X", {0, 0, 0}).Hole().ComponentWords(500)));
    EXPECT_EQ(r.parser.Area().holeGroupWords, 500);
}

TEST(HoleGroup, FlushUsesTheDimensionTheRingsWereStoredIn) {
    // Rings stored by a 2-D model and flushed through a 3-D context are drawn from their
    // own 2-D points, never read as 3-D ones.
    dgntest::DirectRun r;
    r.DispatchGroup(Cell(), {Outer(), Hole(2)}, 500);
    ASSERT_EQ(r.parser.Area().holeRingCount, 2);
    r.sc.is3D = 1;
    r.parser.FlushHoleGroup(r.sc);
    EXPECT_EQ(r.cb.CallsStartingWith("DrawPoly"),
              Calls{std::string("DrawPolyPolygon 101 2 [") + kSquare + "] [" + kHole2 + "]"});

    // A 3-D ring arriving while 2-D rings are pending draws those first.
    dgntest::DirectRun m;
    m.DispatchGroup(Cell(), {Outer()}, 500);
    std::int32_t ring3[6] = {7, 7, 7, 8, 8, 8};
    EXPECT_EQ(m.parser.StoreHoleRing(m.sc, ring3, 2, true), 0);
    EXPECT_EQ(m.cb.CallsStartingWith("DrawPoly"),
              Calls{std::string("DrawPolyPolygon 101 1 [") + kSquare + "]"});
    EXPECT_EQ(m.parser.Area().holeRingCount, 1);
    EXPECT_TRUE(m.parser.Area().holeRingsIn3D);
}

TEST(AreaState, SavedAroundANestedPass) {
    dgntest::DirectRun r;
    // An open complex shape with one component in, and one pending ring of a group.
    r.DispatchGroup(Cell(), {Outer()}, 500);
    r.Dispatch(dgntest::ComplexShapeHeader(2).Complex());
    r.Dispatch(dgntest::Line2D({0, 0}, {10, 0}).Complex());
    const int wordsLeft = r.parser.Area().holeGroupWords;

    {
        CDgnPass nested(r.parser, DgnPassKind::Instance, r.sc, DgnParserProbe::AreaAt(r.parser, 1));
        nested.Start();
        EXPECT_FALSE(r.parser.Area().inComplexShape);
        EXPECT_EQ(r.parser.Area().holeGroupWords, 0);
        EXPECT_EQ(r.parser.Area().holeRingCount, 0);

        // The nested model draws a complex shape of its own and leaves a group pending.
        r.DispatchGroup(dgntest::ComplexShapeHeader(1),
                        {dgntest::LineString2D({{50, 50}, {60, 60}})});
        r.DispatchGroup(Cell(), {Outer(7)}, 500);
        EXPECT_EQ(r.cb.CallsStartingWith("DrawPoly"), Calls{"DrawPolyline 101 2 50,50 60,60"});
    }
    EXPECT_TRUE(r.parser.Area().inComplexShape);
    EXPECT_EQ(r.parser.Area().holeGroupWords, wordsLeft);
    EXPECT_EQ(r.parser.Area().holeRingCount, 1);
    // The outer shape's second component completes it; the group ring is still the outer one.
    r.Dispatch(dgntest::LineString2D({{10, 0}, {10, 10}}).Complex());
    r.parser.FlushHoleGroup(r.sc);
    EXPECT_EQ(r.cb.CallsStartingWith("DrawPoly"),
              (Calls{"DrawPolyline 101 2 50,50 60,60", "DrawPolyline 101 3 0,0 10,0 10,10",
                     std::string("DrawPolyPolygon 101 1 [") + kSquare + "]"}));
}

} // namespace

namespace {

TEST(NestedPass, PutsTheLevelSymbologyBackWhicheverWayThePassEnds) {
    dgntest::DirectRun r;
    DgnParserProbe::LevelSymbology(r.parser).on = 1;
    DgnParserProbe::LevelSymbology(r.parser).colorOverride = 1;
    DgnParserProbe::LevelSymbology(r.parser).words[2] = 0x0300;
    // A reference pass takes its attachment's symbology and fails half-way.
    const auto nestedPass = [&]() -> HRESULT {
        CDgnPass nested(r.parser, DgnPassKind::Reference, r.sc,
                        DgnParserProbe::AreaAt(r.parser, 1));
        nested.Start();
        DgnParserProbe::LevelSymbology(r.parser).colorOverride = 0;
        DgnParserProbe::LevelSymbology(r.parser).styleOverride = 1;
        DgnParserProbe::LevelSymbology(r.parser).words[2] = 0x0007;
        DgnParserProbe::RefLevelSymbology(r.parser) = 1;
        return E_OUTOFMEMORY;
    };
    EXPECT_EQ(nestedPass(), E_OUTOFMEMORY);
    EXPECT_EQ(DgnParserProbe::LevelSymbology(r.parser).on, 1);
    EXPECT_EQ(DgnParserProbe::LevelSymbology(r.parser).colorOverride, 1);
    EXPECT_EQ(DgnParserProbe::LevelSymbology(r.parser).styleOverride, 0);
    EXPECT_EQ(DgnParserProbe::LevelSymbology(r.parser).words[2], 0x0300);
    EXPECT_EQ(DgnParserProbe::RefLevelSymbology(r.parser), 0);
}

} // namespace
