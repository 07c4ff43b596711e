// Shared cells: definitions stored once with their components, and instances drawn from
// memory through their own placement, pen state, colour lock and block, nested included.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cpu_time.h"
#include "dgn_parser.h"
#include "direct_run.h"
#include "memory_callback.h"
#include "pass_run.h"

namespace {

using dgntest::Calls;
using dgntest::CellPlacement;
using dgntest::Design;
using dgntest::Element;
using dgntest::PassRun;
using dgntest::Point3;

constexpr std::uint32_t kDouble = DGN_OPTION_DOUBLE_OUTPUT;

Design Start(bool is3D = false, const dgntest::HeaderOptions& base = {}) {
    dgntest::HeaderOptions options = base;
    options.is3D = is3D;
    Design d;
    d.Add(dgntest::DesignHeader(options));
    return d;
}

void Define(Design& d, const std::string& name, std::vector<Element> components,
            Point3 origin = {0, 0, 0}) {
    d.AddGroup(dgntest::SharedCellDefinition(name, origin), std::move(components));
}

Element Place(const std::string& name, Point3 origin, std::uint16_t flags = 0) {
    CellPlacement p;
    p.origin = origin;
    p.flags = flags;
    return dgntest::SharedCellInstance(name, p);
}

// The blocks and primitives of a pass, the master's bracket left out.
Calls Drawn(const PassRun& r) {
    Calls out;
    for (const auto& call : r.cb.Calls())
        if ((call.rfind("Draw", 0) == 0 || call.rfind("BeginBlock", 0) == 0 ||
             call.rfind("EndBlock", 0) == 0) &&
            call.rfind("BeginBlock 101 ", 0) != 0 && call != "EndBlock 101")
            out.push_back(call);
    return out;
}

// The calls made to one block (its handle is their first argument), bracket left out.
Calls InBlock(const PassRun& r, int block) {
    const std::string tag = " " + std::to_string(block);
    Calls out;
    for (const auto& call : r.cb.Calls()) {
        const std::size_t space = call.find(' ');
        if (space == std::string::npos || call.compare(space, tag.size(), tag) != 0) continue;
        if (call.size() != space + tag.size() && call[space + tag.size()] != ' ') continue;
        if (call.rfind("BeginBlock", 0) != 0 && call.rfind("EndBlock", 0) != 0) out.push_back(call);
    }
    return out;
}

TEST(SharedCells, DefinitionsAndLookups) {
    const Element line = dgntest::Line2D({0, 0}, {10, 0});
    const Calls lineAt100 = {"BeginBlock 102 1 \"SYM\" null", "DrawLine 102 100 200 110 200",
                             "EndBlock 102"};
    struct Case {
        const char* name;
        Design design;
        Calls drawn;
    };
    std::vector<Case> cases;

    Design defined = Start();
    Define(defined, "SYM", {line});
    cases.push_back({"components are not drawn where the definition stands", defined, {}});

    Design placed = defined;
    placed.Add(Place("SYM", {100, 200, 0}));
    cases.push_back({"an instance draws them at its origin", placed, lineAt100});

    Design empty = Start();
    empty.Add(dgntest::SharedCellDefinition("SYM").SetWord(18, 0));
    empty.Add(Place("SYM", {100, 200, 0}));
    cases.push_back({"an empty definition stores nothing: no block", empty, {}});

    Design unknown = defined;
    unknown.Add(Place("NONE", {100, 200, 0}));
    unknown.Add(Place("sym", {100, 200, 0}));
    cases.push_back({"names unknown or of another case open no block", unknown, {}});

    Design twice = defined;
    Define(twice, "SYM", {dgntest::Line2D({0, 0}, {0, 5})});
    twice.Add(Place("SYM", {100, 200, 0}));
    cases.push_back({"of two definitions of a name, the first", twice, lineAt100});

    // A definition element whose length takes in the definition after it (a component of
    // it): the read goes back to meet that one; the first keeps what it read (the second's
    // line among it).
    Design chained = Start();
    const Element two = dgntest::SharedCellDefinition("TWO").Complex();
    chained.Add(dgntest::SharedCellDefinition("ONE").ComponentWords(
        static_cast<std::uint32_t>(two.WordCount() + line.WordCount())));
    chained.AddGroup(two, {line});
    chained.Add(Place("ONE", {0, 0, 0})).Add(Place("TWO", {5, 5, 0}));
    cases.push_back({"a definition followed at once by another",
                     chained,
                     {"BeginBlock 102 1 \"ONE\" null", "DrawLine 102 0 0 10 0", "EndBlock 102",
                      "BeginBlock 103 1 \"TWO\" null", "DrawLine 103 5 5 15 5", "EndBlock 103"}});

    // Words past the element buffer are lost; the components after them are kept.
    Design overLong = Start();
    overLong.AddGroup(dgntest::SharedCellDefinition("SYM").Words(std::vector<std::uint16_t>(4100)),
                      {line});
    overLong.Add(Place("SYM", {100, 200, 0}));
    cases.push_back({"a definition element longer than the buffer", overLong, lineAt100});

    // A name that fills the element to its last byte ends there.
    const std::string full = "ABCDEFGHIJKLMNOP";
    Design unterminated = Start();
    unterminated.AddGroup(
        dgntest::SharedCellDefinition(full.substr(0, 15)).SetWord(89, 'O' | ('P' << 8)), {line});
    unterminated.Add(Place(full, {0, 0, 0}));
    cases.push_back(
        {"a name without its NUL",
         unterminated,
         {"BeginBlock 102 1 \"" + full + "\" null", "DrawLine 102 0 0 10 0", "EndBlock 102"}});

    for (const auto& c : cases) {
        PassRun r(c.design);
        EXPECT_EQ(r.read, S_OK) << c.name;
        EXPECT_EQ(Drawn(r), c.drawn) << c.name;
        EXPECT_TRUE(r.cb.BracketErrors().empty()) << c.name;
    }
}

// A whole pass on a parser of its own, for what the store holds afterwards.
struct StoreRun {
    dgntest::RecordingCallback cb;
    std::unique_ptr<CDgnParser> parser = std::make_unique<CDgnParser>();
    HRESULT read = E_FAIL;

    explicit StoreRun(const std::vector<std::uint8_t>& bytes) {
        parser->SetCallback(&cb);
        const DgnHandle file = cb.AddFile(bytes);
        parser->CheckDesignFile(file);
        cb.FileOf(file).pos = 0;
        read = parser->ParseDesignFile(file, nullptr);
    }
    // The bytes the store holds: a copy that definitions share counts once.
    std::uint64_t StoredBytes() const {
        std::uint64_t total = 0;
        std::set<const void*> seen;
        for (int i = 0; i < parser->SharedCellCount(); ++i) {
            const DgnStoredCell* cell = parser->SharedCell(i);
            if (seen.insert(cell->storage.get()).second) total += cell->storage->size();
        }
        return total;
    }
};

TEST(SharedCells, StoreGrowsByWholeTablesAndStoresANameOnce) {
    Design d = Start();
    for (int i = 0; i < 1025; ++i)
        Define(d, "C" + std::to_string(i), {dgntest::Line2D({i, 0}, {i, 1})});
    Define(d, "C7", {dgntest::Line2D({0, 0}, {9, 9})});
    d.Add(Place("C1024", {0, 0, 0}));
    StoreRun s(d.ToBytes());
    EXPECT_EQ(s.read, S_OK);
    EXPECT_EQ(s.parser->SharedCellCount(), 1025);
    EXPECT_EQ(s.parser->SharedCellCapacity(), 2048);
    EXPECT_EQ(std::string(s.parser->SharedCell(1024)->name), "C1024");
    EXPECT_EQ(s.cb.CallsStartingWith("Draw"), Calls{"DrawLine 102 1024 0 1024 1"});
}

TEST(SharedCells, DefinitionsCutShortOrGivingBackStayWithinTheFile) {
    // Cut in its components: nothing is stored and nothing is read twice.
    Design cut = Start();
    Define(cut, "SYM", {dgntest::Line2D({0, 0}, {10, 0}), dgntest::Line2D({1, 1}, {2, 2})});
    cut.CutAt(cut.Offset(2) - 30);
    {
        dgntest::RecordingCallback cb;
        cb.recordFileOps = true;
        std::uint32_t parser = 0;
        ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
        const DgnHandle file = cb.AddFile(cut.ToBytes());
        DgnOpenDesign(parser, file);
        cb.FileOf(file).pos = 0;
        EXPECT_EQ(DgnReadDesign(parser, file, nullptr), S_OK);
        EXPECT_EQ(cb.Count("SeekFile"), 0u);
        EXPECT_TRUE(cb.CallsStartingWith("Draw").empty());
        DgnDestroyParser(parser);
    }

    // Definitions that each claim the whole rest of the file and hand it back to the next:
    // copies would overlap without end; the store stays within what the read took.
    Design greedy = Start();
    for (int i = 0; i < 400; ++i)
        greedy.Add(dgntest::SharedCellDefinition("G" + std::to_string(i)).SetWord(18, 0xFFFF));
    for (int i = 0; i < 5100; ++i)
        greedy.Add(dgntest::Line2D({i, 0}, {i, 1}).Level(2));
    const std::vector<std::uint8_t> bytes = greedy.ToBytes();
    StoreRun s(bytes);
    EXPECT_EQ(s.read, S_OK);
    EXPECT_LE(s.StoredBytes(), bytes.size());
}

TEST(SharedCells, PlacementThroughTheInstanceMatrix) {
    // The component point (6, 5) of a definition at (5, 5), placed at (100, 100) with the
    // matrix (0, -2, 2, 0), lands on (100, 102).
    Design d = Start();
    Define(d, "ROT", {dgntest::Line2D({6, 5}, {5, 5})}, {5, 5, 0});
    CellPlacement p;
    p.origin = {100, 100, 0};
    p.matrix = {0, -2, 0, 2, 0, 0, 0, 0, 1};
    d.Add(dgntest::SharedCellInstance("ROT", p));
    PassRun r(d);
    EXPECT_EQ(r.cb.CallsStartingWith("Draw"), Calls{"DrawLine 102 100 102 100 100"});
}

TEST(SharedCells, NestedInstancesIn3D) {
    // INNER's line through INNER's instance (nine matrix values: z doubled) inside OUTER,
    // then through OUTER's instance; OUTER's own line through OUTER's alone.
    Design d = Start(true);
    Define(d, "INNER", {dgntest::Line3D({1, 0, 0}, {1, 0, 1})});
    CellPlacement inner;
    inner.origin = {10, 0, 0};
    inner.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 2};
    Define(d, "OUTER",
           {dgntest::SharedCellInstance("INNER", inner, true),
            dgntest::Line3D({10, 0, 0}, {11, 0, 0})},
           {10, 0, 0});
    CellPlacement outer;
    outer.origin = {1000, 0, 0};
    d.Add(dgntest::SharedCellInstance("OUTER", outer, true));
    PassRun r(d, kDouble);
    EXPECT_EQ(Drawn(r), (Calls{"BeginBlock 102 1 \"OUTER\" null", "BeginBlock 103 1 \"INNER\" null",
                               "DrawLine3D 103 1001 0 0 1001 0 2", "EndBlock 103",
                               "DrawLine3D 102 1000 0 0 1001 0 0", "EndBlock 102"}));
}

TEST(SharedCells, PenStateUnderEachOverride) {
    // A component on level 3 in colour 2 (green), weight 4 and style 1 (sent as 2); the
    // instance on level 7 in colour 5 (magenta). Level symbology overrides the colour of
    // levels 3 (blue) and 7 (yellow), so the level a colour is resolved with shows.
    std::vector<std::uint16_t> levels(63, 0);
    levels[2] = 1 << 8;
    levels[6] = 4 << 8;
    const std::string magenta = "0x00FF00FF";
    const std::string draw = "DrawLine 102 0 0 10 0";
    struct Case {
        const char* name;
        std::uint16_t flags;
        bool levelSymbology;
        Calls calls;
    } const cases[] = {
        {"no override",
         0,
         false,
         {"SetLevel 102 2", "SetLineWeight 102 4", "SetLineStyle 102 2",
          "SetLineColor 102 0x0000FF00", "SetFillColor 102 0x0000FF00", draw}},
        {"level",
         dgntest::kCellLevelOverride,
         false,
         {"SetLineWeight 102 4", "SetLineStyle 102 2", "SetLineColor 102 0x0000FF00",
          "SetFillColor 102 0x0000FF00", draw}},
        {"colour",
         dgntest::kCellColorOverride,
         false,
         {"SetFillColor 102 " + magenta, "SetLineColor 102 " + magenta, "SetLevel 102 2",
          "SetLineWeight 102 4", "SetLineStyle 102 2", draw}},
        {"weight",
         dgntest::kCellWeightOverride,
         false,
         {"SetLevel 102 2", "SetLineStyle 102 2", "SetLineColor 102 0x0000FF00",
          "SetFillColor 102 0x0000FF00", draw}},
        {"style",
         dgntest::kCellStyleOverride,
         false,
         {"SetLevel 102 2", "SetLineWeight 102 4", "SetLineColor 102 0x0000FF00",
          "SetFillColor 102 0x0000FF00", draw}},
        {"all four",
         dgntest::kCellLevelOverride | dgntest::kCellColorOverride | dgntest::kCellWeightOverride |
             dgntest::kCellStyleOverride,
         false,
         {"SetFillColor 102 " + magenta, "SetLineColor 102 " + magenta, draw}},
        {"level symbology, component's level",
         0,
         true,
         {"SetLevel 102 2", "SetLineWeight 102 4", "SetLineStyle 102 2",
          "SetLineColor 102 0x00FF0000", "SetFillColor 102 0x00FF0000", draw}},
        {"level symbology, instance's level",
         dgntest::kCellLevelOverride,
         true,
         {"SetLineWeight 102 4", "SetLineStyle 102 2", "SetLineColor 102 0x0000FFFF",
          "SetFillColor 102 0x0000FFFF", draw}},
    };
    for (const auto& c : cases) {
        dgntest::HeaderOptions o;
        if (c.levelSymbology) o.views[0].flags = dgntest::kViewOn | dgntest::kViewLevelSymbology;
        Design d = Start(false, o);
        if (c.levelSymbology) d.Add(dgntest::LevelSymbology(5, levels));
        Define(d, "PEN", {dgntest::Line2D({0, 0}, {10, 0}).Level(3).Symbology(2, 4, 1)});
        d.Add(Place("PEN", {0, 0, 0}, c.flags).Level(7).Symbology(5));
        PassRun r(d);
        EXPECT_EQ(InBlock(r, 102), c.calls) << c.name;
    }
}

TEST(SharedCells, ComponentStylesFourToSevenGoOutWhole) {
    // A component's style is all three bits of its symbology, sent through the line-style
    // table: 4 -> 3, 5 -> 2, 6 -> 4, 7 -> 1.
    const std::pair<std::uint16_t, const char*> styles[] = {{4, "SetLineStyle 102 3"},
                                                            {5, "SetLineStyle 102 2"},
                                                            {6, "SetLineStyle 102 4"},
                                                            {7, "SetLineStyle 102 1"}};
    for (const auto& [style, sent] : styles) {
        Design d = Start();
        Define(d, "PEN", {dgntest::Line2D({0, 0}, {10, 0}).Level(3).Symbology(2, 4, style)});
        d.Add(Place("PEN", {0, 0, 0}).Level(7).Symbology(5));
        PassRun r(d);
        Calls set;
        for (const auto& call : InBlock(r, 102))
            if (call.rfind("SetLineStyle", 0) == 0) set.push_back(call);
        EXPECT_EQ(set, Calls{sent}) << style;
    }
}

TEST(SharedCells, ColourOverrideOnTextsShapesAndEllipses) {
    // Under the override the text takes the instance's colour, the filled shape the fill
    // colour the instance set, and the filled ellipse its own fill; a later instance
    // without the override draws the text in its own colour.
    Design d = Start();
    Define(
        d, "TAG",
        {dgntest::Text2D({0, 0}, "A").Symbology(3),
         dgntest::Shape2D({{0, 0}, {4, 0}, {4, 4}, {0, 0}}).Linkage(dgntest::FillColorLinkage(2)),
         dgntest::Ellipse2D(0, 0, 2, 2).Linkage(dgntest::FillColorLinkage(4))});
    d.Add(Place("TAG", {0, 0, 0}, dgntest::kCellColorOverride).Symbology(5));
    d.Add(Place("TAG", {0, 0, 0}));
    PassRun r(d);
    // The colours sent to an instance's block, and the texts and filled areas it draws.
    auto colours = [&](int block) {
        Calls out;
        for (const auto& call : InBlock(r, block)) {
            if (call.rfind("SetFillColor", 0) == 0 || call.rfind("SetLineColor", 0) == 0)
                out.push_back(call);
            if (call.rfind("BeginText", 0) == 0 || call.rfind("DrawPolygon", 0) == 0)
                out.push_back(call.substr(0, call.find(' ', call.find(' ') + 1)));
        }
        return out;
    };
    EXPECT_EQ(colours(102),
              (Calls{"SetFillColor 102 0x00FF00FF", "SetLineColor 102 0x00FF00FF",
                     "SetFillColor 102 0x00FF00FF", "BeginText 102", "DrawPolygon 102",
                     "SetFillColor 102 0x0000FFFF", "DrawPolygon 102"}));
    EXPECT_EQ(colours(103), (Calls{"SetLineColor 103 0x000000FF", "SetFillColor 103 0x000000FF",
                                   "SetFillColor 103 0x000000FF", "BeginText 103",
                                   "SetLineColor 103 0x00FFFFFF", "SetFillColor 103 0x00FFFFFF",
                                   "SetFillColor 103 0x0000FF00", "DrawPolygon 103",
                                   "SetLineColor 103 0x00FFFFFF", "SetFillColor 103 0x00FFFFFF",
                                   "SetFillColor 103 0x0000FFFF", "DrawPolygon 103"}));
}

TEST(SharedCells, HiddenConstructionsAndSkippedKinds) {
    // Every component sends its pen state; what is hidden or of a kind not drawn draws
    // nothing after it.
    dgntest::HeaderOptions hidden;
    hidden.views[0].flags = dgntest::kViewOn; // constructions and patterns hidden
    const Calls pen = {"SetLevel 102 0", "SetLineWeight 102 0", "SetLineStyle 102 0",
                       "SetLineColor 102 0x00FFFFFF", "SetFillColor 102 0x00FFFFFF"};
    struct Case {
        const char* name;
        Element component;
        bool hide;
        const char* drawn;
    } const cases[] = {
        {"a construction line, shown", dgntest::Line2D({0, 0}, {1, 1}).Class(2), false,
         "DrawLine 102 0 0 1 1"},
        {"a construction line, hidden", dgntest::Line2D({0, 0}, {1, 1}).Class(2), true, nullptr},
        {"a pattern line, hidden", dgntest::Line2D({0, 0}, {1, 1}).Class(1), true, nullptr},
        {"an arc", dgntest::Arc2D(0, 0, 10, 10, 0, 90), false, "DrawPolyline 102"},
        {"a curve", dgntest::Curve2D({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}), false,
         nullptr},
        {"a cell header", dgntest::CellHeader2D("CELL", {0, 0}), false, nullptr},
        {"a complex shape header", dgntest::ComplexShapeHeader(1), false, nullptr},
        {"a definition", dgntest::SharedCellDefinition("K"), false, nullptr},
    };
    for (const auto& c : cases) {
        Design d = Start(false, c.hide ? hidden : dgntest::HeaderOptions());
        Define(d, "K", {Element(c.component).Level(1)});
        d.Add(Place("K", {0, 0, 0}));
        PassRun r(d);
        Calls calls = InBlock(r, 102);
        for (auto& call : calls) // the points of a stroked arc are another test's
            if (call.rfind("DrawPolyline", 0) == 0) call = "DrawPolyline 102";
        Calls expected = pen;
        if (c.drawn != nullptr) expected.push_back(c.drawn);
        EXPECT_EQ(calls, expected) << c.name;
    }
}

TEST(SharedCells, AssociativeOrigins) {
    // The instance sits on a key point of a line registered with ID 9.
    struct Case {
        const char* name;
        dgntest::AssocOrigin origin;
        Calls drawn;
    } const cases[] = {
        {"key point 0",
         {9, 0, 0},
         {"BeginBlock 102 1 \"S\" null", "DrawLine 102 10 20 11 20", "EndBlock 102"}},
        {"key point 1 from two halves",
         {9, 1, 0},
         {"BeginBlock 102 1 \"S\" null", "DrawLine 102 30 40 31 40", "EndBlock 102"}},
        {"past the key points: the last",
         {9, 1, 5},
         {"BeginBlock 102 1 \"S\" null", "DrawLine 102 30 40 31 40", "EndBlock 102"}},
        {"an ID no element has: the block ends empty",
         {8, 0, 0},
         {"BeginBlock 102 1 \"S\" null", "EndBlock 102"}},
        {"another kind", {9, 0, 0, 2}, {"BeginBlock 102 1 \"S\" null", "EndBlock 102"}},
    };
    for (const auto& c : cases) {
        Design d = Start();
        d.Add(dgntest::Line2D({10, 20}, {30, 40}).Linkage(dgntest::AssocIdLinkage(9)));
        Define(d, "S", {dgntest::Line2D({0, 0}, {1, 0})});
        CellPlacement p;
        p.assocOrigin = c.origin;
        d.Add(dgntest::SharedCellInstance("S", p));
        PassRun r(d);
        Calls expected = {"DrawLine 101 10 20 30 40"};
        expected.insert(expected.end(), c.drawn.begin(), c.drawn.end());
        EXPECT_EQ(Drawn(r), expected) << c.name;
    }
}

TEST(SharedCells, AssociationRecordsOfInstances) {
    // An instance's own ID registers its origin; an origin on a record without key points
    // resolves nothing (and reads nothing).
    dgntest::DirectRun r;
    Design d = Start();
    Define(d, "S", {dgntest::Line2D({0, 0}, {1, 0})});
    const std::vector<std::uint8_t> bytes = d.ToBytes();
    r.sc.fileHandle = r.cb.AddFile(bytes);
    for (int n; (n = r.parser.ReadElement(r.sc.fileHandle, r.buffer)) != 0;)
        r.parser.DispatchElement(r.sc, r.buffer, n);
    ASSERT_EQ(r.parser.SharedCellCount(), 1);

    CellPlacement own;
    own.origin = {7, 8, 9};
    own.assocId = 77;
    EXPECT_EQ(r.Dispatch(dgntest::SharedCellInstance("S", own)), 0);
    std::uint32_t count = 0, type = 0;
    const std::int32_t* points = nullptr;
    ASSERT_EQ(r.parser.FindAssocRecord(77, &count, &points, &type), 1);
    EXPECT_EQ(type, DGN_TYPE_SHARED_CELL);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ((std::vector<std::int32_t>(points, points + 3)),
              (std::vector<std::int32_t>{7, 8, 9}));

    ASSERT_EQ(r.parser.AddAssocRecord3D(55, DGN_TYPE_LINE, 0, nullptr), 1);
    CellPlacement on;
    on.assocOrigin = dgntest::AssocOrigin{55, 3, 0};
    r.cb.ClearCalls();
    EXPECT_EQ(r.Dispatch(dgntest::SharedCellInstance("S", on)), 1);
    EXPECT_EQ(r.cb.CallsStartingWith("BeginBlock"), Calls{"BeginBlock 103 1 \"S\" null"});
    EXPECT_EQ(r.cb.CallsStartingWith("EndBlock"), Calls{"EndBlock 103"});
    EXPECT_TRUE(r.cb.CallsStartingWith("Draw").empty());
}

TEST(SharedCells, DefinitionsAreStoredOnHiddenLevelsAndClasses) {
    // A definition on a level the model hides, or of a hidden class, still takes its
    // components with it; its instance draws them.
    dgntest::DirectRun r;
    r.sc.levelOn[4] = 0;
    dgntest::HeaderOptions hidden;
    hidden.views[0].flags = dgntest::kViewOn; // constructions hidden
    Design d = Start(false, hidden);
    d.AddGroup(dgntest::SharedCellDefinition("L5").Level(5), {dgntest::Line2D({0, 0}, {1, 0})});
    d.AddGroup(dgntest::SharedCellDefinition("C2").Class(2), {dgntest::Line2D({0, 0}, {2, 0})});
    d.Add(Place("L5", {0, 0, 0}).Level(1)).Add(Place("C2", {0, 0, 0}).Level(1));
    r.sc.fileHandle = r.cb.AddFile(d.ToBytes());
    for (int n; (n = r.parser.ReadElement(r.sc.fileHandle, r.buffer)) != 0;) {
        const DgnElementView e = r.buffer.View(n);
        r.parser.ApplyElementSymbology(r.sc, e.Level(), e.Symbology());
        r.parser.DispatchElement(r.sc, r.buffer, n);
    }
    EXPECT_EQ(r.cb.CallsStartingWith("Draw"),
              (Calls{"DrawLine 102 0 0 1 0", "DrawLine 103 0 0 2 0"}));
}

TEST(SharedCells, OuterAreasAndPenWeightSurviveAnInstance) {
    // An instance inside a grouped-hole cell: its shape is its own, not a ring of the
    // group, and the group is still drawn whole. A master line after an instance sends its
    // weight again, whatever the instance's components sent (to a block the host may fold
    // into the master's).
    Design d = Start();
    Define(d, "S", {dgntest::Shape2D({{0, 0}, {1, 0}, {1, 1}, {0, 0}}).Symbology(0, 5)});
    d.AddGroup(dgntest::CellHeader2D("HOLES", {0, 0}).Hole(),
               {dgntest::Shape2D({{0, 0}, {100, 0}, {100, 100}, {0, 0}})
                    .Linkage(dgntest::FillColorLinkage(3)),
                Place("S", {50, 50, 0}),
                dgntest::Shape2D({{10, 10}, {20, 10}, {20, 20}, {10, 10}}).Hole()});
    d.Add(dgntest::Line2D({0, 0}, {5, 5}).Level(1).Symbology(0, 3));
    d.Add(Place("S", {0, 0, 0}).Level(1).Symbology(0, 3));
    d.Add(dgntest::Line2D({0, 0}, {5, 5}).Level(1).Symbology(0, 3));
    d.Add(Place("S", {0, 0, 0}).Level(1).Symbology(0, 3));
    d.Add(dgntest::Line2D({0, 0}, {5, 5}).Level(1).Symbology(0, 5));
    PassRun r(d);
    const Calls areas = r.cb.CallsStartingWith("DrawPoly");
    ASSERT_EQ(areas.size(), 4u); // and the two instances after the cell
    EXPECT_EQ(areas[0], "DrawPolyline 102 4 50,50 51,50 51,51 50,50");
    EXPECT_EQ(areas[1].rfind("DrawPolyPolygon 101 ", 0), 0u);
    EXPECT_NE(areas[1].find("10,10 20,10 20,20 10,10"), std::string::npos);
    // The design header's weight, then the three lines'.
    EXPECT_EQ(r.cb.CallsStartingWith("SetLineWeight 101"),
              (Calls{"SetLineWeight 101 0", "SetLineWeight 101 3", "SetLineWeight 101 3",
                     "SetLineWeight 101 5"}));
}

// Designs that once looped or blew up, read through a callback that only counts.
struct CountedRun {
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<MemoryCallback> cb;
    HRESULT read = E_FAIL;
    double seconds = 0;

    explicit CountedRun(const Design& d) : bytes(d.ToBytes()) {
        cb = std::make_unique<MemoryCallback>(bytes.data(), bytes.size());
        std::uint32_t parser = 0;
        EXPECT_EQ(DgnCreateParser(cb.get(), &parser), S_OK);
        DgnOpenDesign(parser, MemoryCallback::kFile);
        cb->Rewind();
        const double start = dgntest::ThreadCpuSeconds();
        read = DgnReadDesign(parser, MemoryCallback::kFile, nullptr);
        seconds = dgntest::ThreadCpuSeconds() - start;
        DgnDestroyParser(parser);
    }
};

TEST(SharedCells, SelfNestingEndsAtTheDepthBound) {
    const Element line = dgntest::Line2D({0, 0}, {1, 0});
    Design self = Start();
    Define(self, "SELF", {line, Place("SELF", {1, 0, 0})});
    self.Add(Place("SELF", {0, 0, 0}));
    Design mutual = Start();
    Define(mutual, "A", {line, Place("B", {1, 0, 0})});
    Define(mutual, "B", {line, Place("A", {1, 0, 0})});
    mutual.Add(Place("A", {0, 0, 0}));
    for (const Design& d : {self, mutual}) {
        PassRun r(d);
        EXPECT_EQ(r.read, S_OK);
        EXPECT_EQ(r.cb.Count("BeginBlock"), 1u + DGN_MAX_SHARED_CELL_DEPTH);
        const Calls lines = r.cb.CallsStartingWith("DrawLine");
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(DGN_MAX_SHARED_CELL_DEPTH));
        EXPECT_EQ(lines.back(), "DrawLine 117 15 0 16 0"); // one unit further each level
        EXPECT_TRUE(r.cb.BracketErrors().empty());
    }
}

TEST(SharedCells, FanOutIsBoundedByTheReadsBudget) {
    // Twenty definitions of a hundred instances each of the one before (100^19 lines),
    // and five levels that stay within the depth bound (10^8 lines): both end quickly with
    // output bounded by the budget.
    for (int levels : {20, 5}) {
        Design d = Start();
        Define(d, "D0", {dgntest::Line2D({0, 0}, {1, 0})});
        for (int i = 1; i < levels; ++i)
            Define(d, "D" + std::to_string(i),
                   std::vector<Element>(100, Place("D" + std::to_string(i - 1), {i, 0, 0})));
        d.Add(Place("D" + std::to_string(levels - 1), {0, 0, 0}));
        d.Add(dgntest::Line2D({0, 0}, {1, 1}));
        CountedRun r(d);
        EXPECT_EQ(r.read, S_OK);
        EXPECT_LE(r.cb->primitives, static_cast<std::uint64_t>(DGN_SHARED_CELL_WORD_BUDGET / 26));
        EXPECT_GE(r.cb->primitives, levels == 5 ? 100000u : 1u); // the line after, at least
        EXPECT_LT(r.seconds, 20.0) << levels;
        std::printf("fan-out of %d levels: %llu primitives in %.3f s of processor time\n", levels,
                    static_cast<unsigned long long>(r.cb->primitives), r.seconds);
    }
}

TEST(SharedCells, AnInstancePastItsWordBudgetEndsAndTheNextStartsAfresh) {
    // A definition of 15 components of 4,098 words each (a kind not drawn), placed 100
    // times in FAN, which WIDE places three times: one WIDE walks more words than an
    // instance may, so it ends part-way (counted); the FAN placed after it walks its own
    // budget whole, and so does the small instance after that.
    Element big(56);
    big.Words(std::vector<std::uint16_t>(4080));
    Design d = Start();
    Define(d, "BIG", std::vector<Element>(15, big));
    Define(d, "FAN", std::vector<Element>(100, Place("BIG", {0, 0, 0})));
    Define(d, "WIDE", std::vector<Element>(3, Place("FAN", {0, 0, 0})));
    Define(d, "SMALL", {dgntest::Line2D({0, 0}, {1, 0})});
    d.Add(Place("WIDE", {0, 0, 0}));
    d.Add(Place("FAN", {0, 0, 0}));
    d.Add(Place("SMALL", {0, 0, 0}));
    d.Add(dgntest::Line2D({0, 0}, {1, 1}));
    const long long perFan = 100 * (15 * static_cast<long long>(big.WordCount()) + 90);
    ASSERT_GT(3 * perFan, DGN_SHARED_CELL_WORD_BUDGET);
    ASSERT_LT(2 * perFan, DGN_SHARED_CELL_WORD_BUDGET);

    dgntest::RecordingCallback cb;
    std::uint32_t parser = 0;
    ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    const DgnHandle file = cb.AddFile(d.ToBytes());
    DgnOpenDesign(parser, file);
    cb.FileOf(file).pos = 0;
    EXPECT_EQ(DgnReadDesign(parser, file, nullptr), S_OK);
    const Calls blocks = cb.CallsStartingWith("BeginBlock");
    // The master, WIDE, its FANs and BIGs as far as its budget goes, then FAN with its 100
    // BIGs, then SMALL.
    ASSERT_GT(blocks.size(), 3u);
    EXPECT_NE(blocks.back().find("SMALL"), std::string::npos);
    EXPECT_NE(blocks[blocks.size() - 102].find("FAN"), std::string::npos);
    const std::string small =
        blocks.back().substr(std::string("BeginBlock ").size(), blocks.back().find(' ', 11) - 11);
    EXPECT_EQ(cb.CallsStartingWith("Draw"),
              (Calls{"DrawLine " + small + " 0 0 1 0", "DrawLine 101 0 0 1 1"}));
    DgnOmissions omitted = {};
    ASSERT_EQ(DgnGetOmissions(parser, &omitted), S_OK);
    // WIDE and the FAN it was walking when the words ran out (at the end of a BIG).
    EXPECT_EQ(omitted.sharedCellInstances, 2u);
    EXPECT_EQ(omitted.referenceAttachments, 0u);
    EXPECT_TRUE(cb.BracketErrors().empty());
    DgnDestroyParser(parser);
}

} // namespace
