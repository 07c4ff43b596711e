// The parser context through its handle API: construction state, options, queries and
// handles that name no parser.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dgn/dgn_api.h"
#include "dgn_builder.h"
#include "dgn_parser.h"
#include "parser_probe.h"
#include "pass_run.h"
#include "recording_callback.h"

namespace {

struct Parser {
    dgntest::RecordingCallback callback;
    std::uint32_t handle = 0;
    Parser() { EXPECT_EQ(DgnCreateParser(&callback, &handle), S_OK); }
    ~Parser() { DgnDestroyParser(handle); }
};

TEST(HandleApi, HandlesThatNameNoParserFail) {
    std::uint32_t destroyed = 0;
    ASSERT_EQ(DgnCreateParser(nullptr, &destroyed), S_OK);
    ASSERT_NE(destroyed, 0u);
    ASSERT_EQ(DgnDestroyParser(destroyed), S_OK);

    for (std::uint32_t h : {0u, destroyed, 0xDEADBEEFu}) {
        int n = 0;
        double d = 0;
        char name[DGN_LEVEL_NAME_CHARS];
        int display = 0;
        std::uint32_t rgb = 0;
        DgnView view;
        DgnRasterRef ref;
        DgnColor colors[4];
        EXPECT_EQ(DgnDestroyParser(h), E_FAIL) << h;
        EXPECT_EQ(DgnOpenDesign(h, 1), E_FAIL);
        EXPECT_EQ(DgnReadDesign(h, 1, nullptr), E_FAIL);
        EXPECT_EQ(DgnGetLevelCount(h, &n), E_FAIL);
        EXPECT_EQ(DgnGetLevel(h, 0, name, &display, &rgb), E_FAIL);
        EXPECT_EQ(DgnGetViewCount(h, &n), E_FAIL);
        EXPECT_EQ(DgnGetView(h, 0, &view), E_FAIL);
        EXPECT_EQ(DgnGetRasterRefCount(h, &n), E_FAIL);
        EXPECT_EQ(DgnGetRasterRef(h, 0, &ref), E_FAIL);
        EXPECT_EQ(DgnGetColorTable(h, 4, colors, &n), E_FAIL);
        EXPECT_EQ(DgnGetDimension(h, &n), E_FAIL);
        EXPECT_EQ(DgnGetScale(h, &d), E_FAIL);
        EXPECT_EQ(DgnSetOptions(h, 0), E_FAIL);
    }
}

TEST(HandleApi, ParserWithoutCallbackCannotOpenOrRead) {
    std::uint32_t h = 0;
    ASSERT_EQ(DgnCreateParser(nullptr, &h), S_OK);
    EXPECT_EQ(DgnOpenDesign(h, 1), E_FAIL);
    EXPECT_EQ(DgnReadDesign(h, 1, nullptr), E_FAIL);
    EXPECT_EQ(DgnDestroyParser(h), S_OK);
}

TEST(HandleApi, HandlesAreDistinctAndNeverReused) {
    Parser a, b;
    EXPECT_NE(a.handle, b.handle);
    std::uint32_t c = 0;
    ASSERT_EQ(DgnCreateParser(nullptr, &c), S_OK);
    DgnDestroyParser(c);
    std::uint32_t d = 0;
    ASSERT_EQ(DgnCreateParser(nullptr, &d), S_OK);
    EXPECT_NE(c, d);
    DgnDestroyParser(d);
}

TEST(HandleApi, AFreshParserAnswersItsQueriesEmpty) {
    Parser p;
    int n = -1;
    double scale = 0;
    EXPECT_EQ(DgnGetLevelCount(p.handle, &n), S_OK);
    EXPECT_EQ(n, 64);
    EXPECT_EQ(DgnGetViewCount(p.handle, &n), S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(DgnGetRasterRefCount(p.handle, &n), S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(DgnGetDimension(p.handle, &n), S_OK);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(DgnGetScale(p.handle, &scale), S_OK);
    EXPECT_EQ(scale, 1.0);
    DgnView view;
    EXPECT_EQ(DgnGetView(p.handle, 0, &view), E_FAIL);
    EXPECT_EQ(DgnGetView(p.handle, -1, &view), E_FAIL);
    DgnRasterRef ref;
    EXPECT_EQ(DgnGetRasterRef(p.handle, 0, &ref), E_FAIL);
}

// A hole of a grouped-hole cell: a small square with the hole bit.
dgntest::Element HoleSquare(int at) {
    return dgntest::Shape2D({{at, at}, {at + 1, at}, {at + 1, at + 1}, {at, at}}).Hole();
}

TEST(HandleApi, AFreshParserReadsWithItsDefaults) {
    // No options are set: the colour table is used, output is in integers, arcs are
    // stroked, fill is shown, the design's own view (level 5 hidden) gives the level
    // display, the first element sends its width, and the ring store grows past its first
    // 100 rings.
    dgntest::HeaderOptions header;
    header.views[0].levels = {0xFFEF, 0xFFFF, 0xFFFF, 0xFFFF};
    dgntest::Design d;
    d.Add(dgntest::DesignHeader(header));
    d.Add(dgntest::Line2D({0, 0}, {10, 10}).Level(2).Symbology(3, 2));
    d.Add(dgntest::Arc2D(50, 50, 20, 10, 0, 90).Level(2));
    d.Add(dgntest::Shape2D({{0, 0}, {10, 0}, {10, 10}, {0, 0}})
              .Level(2)
              .Linkage(dgntest::FillColorLinkage(6)));
    std::vector<dgntest::Element> rings{dgntest::Shape2D({{0, 0}, {500, 0}, {500, 500}, {0, 0}})
                                            .Linkage(dgntest::FillColorLinkage(4))};
    for (int i = 0; i < 150; ++i)
        rings.push_back(HoleSquare(2 + 3 * i));
    d.AddGroup(dgntest::CellHeader2D("HOLES", {0, 0}).Hole(), rings);

    const dgntest::PassRun r(d, std::nullopt);
    ASSERT_EQ(r.read, S_OK);
    char name[DGN_LEVEL_NAME_CHARS];
    int display = -1;
    std::uint32_t rgb = 0;
    ASSERT_EQ(DgnGetLevel(r.parser, 4, name, &display, &rgb), S_OK);
    EXPECT_EQ(display, 0);
    ASSERT_EQ(DgnGetLevel(r.parser, 1, name, &display, &rgb), S_OK);
    EXPECT_EQ(display, 1);

    const dgntest::RecordingCallback& cb = r.cb;
    const auto& calls = cb.Calls();
    const auto at = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    // The design header, the first element, sends a width as well as a weight.
    ASSERT_LT(at("SetLevel 101 7"), at("SetLineWidth 101 0"));
    EXPECT_LT(at("SetLineWidth 101 0"), at("SetLevel 101 1"));
    EXPECT_EQ(cb.Count("SetLineColor 101 0x000000FF"), 1u); // colour 3 through the table
    EXPECT_EQ(cb.Count("DrawLine 101 0 0 10 10"), 1u);
    EXPECT_EQ(cb.Count("DrawLine3D"), 0u);
    EXPECT_EQ(cb.Count("DrawArc"), 0u);
    EXPECT_EQ(cb.Count("DrawPolyline"), 1u); // the arc, stroked
    EXPECT_EQ(cb.Count("DrawPolygon 101 4 0,0 10,0 10,10 0,0"), 1u);
    const auto groups = cb.CallsStartingWith("DrawPolyPolygon 101 151 ");
    EXPECT_EQ(groups.size(), 1u);
}

TEST(HandleApi, OptionsSequence) {
    // The options of each step, seen in a read through the same parser: colour 3 through
    // the table or as an index, lines in integers or doubles, arcs native or stroked.
    // Native arcs stay on once set.
    struct Step {
        std::uint32_t flags;
        int useColorTable, doubleOutput, nativeArcs;
    } const steps[] = {
        {4, 1, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}, {2, 1, 1, 1}, {7, 0, 1, 1}, {0, 1, 0, 1},
    };
    const std::vector<std::uint8_t> design =
        dgntest::Design()
            .Add(dgntest::DesignHeader())
            .Add(dgntest::Line2D({0, 0}, {10, 10}).Level(1).Symbology(3))
            .Add(dgntest::Arc2D(50, 50, 20, 10, 0, 90).Level(1))
            .ToBytes();
    Parser p;
    const DgnHandle file = p.callback.AddFile(design);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.flags);
        EXPECT_EQ(DgnSetOptions(p.handle, s.flags), S_OK);
        p.callback.ClearCalls();
        p.callback.FileOf(file).pos = 0;
        ASSERT_EQ(DgnReadDesign(p.handle, file, nullptr), S_OK);
        const auto& cb = p.callback;
        // A native arc needs integer output too; stroked it is a polyline.
        const bool native = s.nativeArcs && !s.doubleOutput;
        const std::string lineColor = cb.CallsStartingWith("SetLineColor").at(1);
        EXPECT_EQ(lineColor.substr(lineColor.rfind(' ') + 1),
                  s.useColorTable ? "0x000000FF" : "0x01000003");
        EXPECT_EQ(cb.Count("DrawLine3D"), s.doubleOutput ? 1u : 0u);
        EXPECT_EQ(cb.Count("DrawLine"), s.doubleOutput ? 0u : 1u);
        EXPECT_EQ(cb.Count("DrawPolyline3D") + cb.Count("DrawPolyline"), native ? 0u : 1u);
        EXPECT_EQ(cb.Count("DrawArc"), native ? 1u : 0u);
    }
}

TEST(ParserContext, DefaultColorTable) {
    struct Case {
        int index;
        DgnColor rgb;
    } const cases[] = {
        {0, {255, 255, 255, 0}},   {1, {0, 0, 255, 0}},    {6, {255, 127, 0, 0}},
        {14, {176, 176, 176, 0}},  {15, {0, 240, 240, 0}}, {16, {240, 240, 240, 0}},
        {22, {240, 122, 0, 0}},    {23, {0, 240, 240, 0}}, {31, {0, 225, 225, 0}},
        {239, {0, 30, 30, 0}},     {246, {30, 52, 0, 0}},  {253, {30, 0, 30, 0}},
        {254, {192, 192, 192, 0}}, {255, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const DgnColor& e = kDgnDefaultColorTable[c.index];
        EXPECT_EQ(e.red, c.rgb.red) << c.index;
        EXPECT_EQ(e.green, c.rgb.green) << c.index;
        EXPECT_EQ(e.blue, c.rgb.blue) << c.index;
        EXPECT_EQ(e.reserved, 0) << c.index;
    }
}

TEST(ParserContext, ColorTableCopiesAtMost256) {
    Parser p;
    DgnColor colors[300];
    struct Case {
        int requested, copied;
    } const cases[] = {{300, 256}, {256, 256}, {3, 3}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        int n = -1;
        EXPECT_EQ(DgnGetColorTable(p.handle, c.requested, colors, &n), S_OK);
        EXPECT_EQ(n, c.copied) << c.requested;
    }
}

TEST(ParserContext, LevelsAfterReset) {
    CDgnParser parser;
    parser.ResetForFile();
    char name[DGN_LEVEL_NAME_CHARS];
    int display = -1;
    std::uint32_t rgb = 1;
    parser.GetLevel(5, name, &display, &rgb);
    EXPECT_STREQ(name, "Level 6");
    EXPECT_EQ(display, 1);
    EXPECT_EQ(rgb, 0u);
    parser.GetLevel(63, name, &display, &rgb);
    EXPECT_STREQ(name, "Level 64");

    // Level symbology colours come from the colour table only with the colour override.
    DgnParserProbe::LevelSymbology(parser).words[2] = 0x0300; // colour 3 on level 3
    DgnParserProbe::LevelSymbology(parser).on = 1;
    parser.GetLevel(2, name, &display, &rgb);
    EXPECT_EQ(rgb, 0u);
    DgnParserProbe::LevelSymbology(parser).colorOverride = 1;
    parser.GetLevel(2, name, &display, &rgb);
    EXPECT_EQ(rgb, 0x0000FFu); // entry 3 is red
    parser.GetLevel(63, name, &display, &rgb);
    EXPECT_EQ(rgb, 0u); // level 64 has no symbology word
}

TEST(HandleApi, LevelIndexOutsideTheLevelsIsInvalid) {
    Parser p;
    char name[DGN_LEVEL_NAME_CHARS];
    int display = 0;
    std::uint32_t rgb = 0;
    for (int index : {-1, 64, 1000})
        EXPECT_EQ(DgnGetLevel(p.handle, index, name, &display, &rgb), E_INVALIDARG);
    EXPECT_EQ(DgnGetLevel(p.handle, 63, name, &display, &rgb), S_OK);
}

TEST(ParserContext, ViewListHoldsNineteen) {
    CDgnParser parser;
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 25; ++i) {
        const std::string name = "V" + std::to_string(i);
        EXPECT_EQ(parser.AddView(name.c_str(), identity), 0);
    }
    EXPECT_EQ(parser.GetViewCount(), 19);
    DgnView view;
    parser.GetView(18, &view);
    EXPECT_STREQ(view.name, "V18");
    EXPECT_EQ(view.matrix[4], 1.0);
    // A name longer than the record is cut, not written past it.
    const std::string longName(400, 'N');
    CDgnParser other;
    other.AddView(longName.c_str(), identity);
    other.GetView(0, &view);
    EXPECT_EQ(std::strlen(view.name), 255u);
}

TEST(ParserContext, ResetKeepsViewsAndClearsStores) {
    CDgnParser parser;
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    parser.AddView("Top", identity);
    DgnParserProbe::SharedCells(parser)[0] = std::make_unique<DgnStoredCell>();
    DgnParserProbe::SharedCellCount(parser) = 1;
    DgnParserProbe::DeferredDimension(parser, 7) =
        std::make_unique<std::uint8_t[]>(DGN_ELEMENT_BUFFER_BYTES);
    DgnParserProbe::Font(parser, 3) = std::make_unique<DgnFontRecord>();
    DgnParserProbe::FontCount(parser) = 1;
    DgnParserProbe::Design(parser).uorPerMaster = 1000;
    DgnParserProbe::Design(parser).showPatterns = 0;
    parser.ResetForFile();
    EXPECT_EQ(parser.GetViewCount(), 1);
    EXPECT_EQ(parser.SharedCell(0), nullptr);
    EXPECT_EQ(parser.SharedCellCount(), 0);
    EXPECT_EQ(parser.SharedCellCapacity(), 1024);
    EXPECT_EQ(DgnParserProbe::SharedCells(parser).size(), 1024u);
    EXPECT_EQ(parser.DeferredDimension(7), nullptr);
    EXPECT_EQ(parser.Font(3), nullptr);
    EXPECT_EQ(parser.FontCount(), 0);
    EXPECT_EQ(DgnParserProbe::Design(parser).uorPerMaster, 1.0);
    EXPECT_EQ(DgnParserProbe::Design(parser).showPatterns, 1);
}

} // namespace

namespace {

// Calls the handle API on its own parser from inside the parser's read: at the first line
// drawn (and at the header check's file read) it tries to destroy the parser and to open
// and read with it again, and keeps the answers.
class CallbackThatDestroysItsParser : public dgntest::RecordingCallback {
public:
    std::uint32_t parser = 0;
    DgnHandle file = 0;
    std::vector<HRESULT> answers;
    bool inCheck = false;

    std::uint32_t ReadFile(DgnHandle f, void* buffer, std::uint32_t bytes) override {
        if (inCheck) {
            inCheck = false;
            TryAll();
        }
        return RecordingCallback::ReadFile(f, buffer, bytes);
    }
    HRESULT DrawLine(DgnHandle block, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                     std::int32_t y2) override {
        if (answers.size() < 4) TryAll();
        return RecordingCallback::DrawLine(block, x1, y1, x2, y2);
    }

private:
    void TryAll() {
        answers.push_back(DgnDestroyParser(parser));
        answers.push_back(DgnOpenDesign(parser, file));
        answers.push_back(DgnReadDesign(parser, file, nullptr));
        int count = 0;
        answers.push_back(DgnGetViewCount(parser, &count)); // a query is fine
    }
};

TEST(HandleApi, AParserInAReadIsNeitherDestroyedNorOpenedNorReadAgain) {
    CallbackThatDestroysItsParser cb;
    ASSERT_EQ(DgnCreateParser(&cb, &cb.parser), S_OK);
    cb.file = cb.AddFile(dgntest::Design()
                             .Add(dgntest::DesignHeader())
                             .Add(dgntest::Line2D({0, 0}, {10, 10}))
                             .Add(dgntest::Line2D({1, 1}, {2, 2}))
                             .ToBytes());
    const std::vector<HRESULT> refused = {E_UNEXPECTED, E_UNEXPECTED, E_UNEXPECTED, S_OK};
    // From inside the header check.
    cb.inCheck = true;
    EXPECT_EQ(DgnOpenDesign(cb.parser, cb.file), 0);
    EXPECT_EQ(cb.answers, refused);
    // From inside the pass: the read goes on to its end with the parser it started with.
    cb.answers.clear();
    cb.FileOf(cb.file).pos = 0;
    EXPECT_EQ(DgnReadDesign(cb.parser, cb.file, nullptr), S_OK);
    EXPECT_EQ(cb.answers, refused);
    EXPECT_EQ(cb.Count("DrawLine"), 2u);
    EXPECT_EQ(cb.Calls().back(), "EndBlock 101");
    // Once the read has returned, the parser reads and is destroyed as any other.
    cb.FileOf(cb.file).pos = 0;
    cb.answers.assign(4, S_OK); // no more calls from inside
    EXPECT_EQ(DgnReadDesign(cb.parser, cb.file, nullptr), S_OK);
    EXPECT_EQ(DgnDestroyParser(cb.parser), S_OK);
    EXPECT_EQ(DgnDestroyParser(cb.parser), E_FAIL);
}

} // namespace
