// The design header check, the master pass (block, progress, stop, filters) and the
// dispatcher's filters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dgn/dgn_api.h"
#include "dgn_builder.h"
#include "dgn_parser.h"
#include "parser_probe.h"
#include "recording_callback.h"

namespace {

using dgntest::Design;
using dgntest::Element;
using Bytes = std::vector<std::uint8_t>;

// A design of a header and n lines on level 2 (the lines' pen state marks each element
// that reached the dispatcher).
Design Lines(int n) {
    // The returned design holds n + 1 elements, because the design header is element 1 and the
    // k-th line is element k + 1. Lines(255) therefore puts its last line in place 256. Level 2 is
    // recorded by the callback as "SetLevel 101 1", counted from zero, and the tests look for that
    // call.
    Design d;
    d.Add(dgntest::DesignHeader());
    for (int i = 0; i < n; ++i)
        d.Add(dgntest::Line2D({0, 0}, {i, i}).Level(2).Symbology(1));
    return d;
}

// Runs one design through the API with its own callback and parser. Both results start as E_FAIL,
// so a step that was not run cannot pass for a success. The parser is given the address of cb, so
// an instance has to stay where it was built.
struct PassRun {
    dgntest::RecordingCallback cb;
    std::uint32_t parser = 0;
    DgnHandle file = 0;
    HRESULT open = E_FAIL;
    HRESULT read = E_FAIL;

    explicit PassRun(const Bytes& bytes, bool read_ = true) {
        // gtest's fatal assertions cannot be used in a constructor, hence EXPECT here.
        EXPECT_EQ(DgnCreateParser(&cb, &parser), S_OK);
        file = cb.AddFile(bytes);
        open = DgnOpenDesign(parser, file);
        // The pass has to start at the design header, wherever the header check left the file
        // position. A refused header does not stop the read, which lets the truncation test read
        // designs that the check turns down.
        cb.FileOf(file).pos = 0;
        if (read_) read = DgnReadDesign(parser, file, nullptr);
    }
    // The destructor body runs before the members are destroyed, so the parser goes while the
    // callback it points to still exists.
    ~PassRun() { DgnDestroyParser(parser); }
    // Index of the first call with the prefix, or -1.
    int IndexOf(const std::string& prefix) const {
        // Matches by prefix, so "Progress" finds a report of whatever percentage. A call shorter
        // than the prefix compares unequal.
        const auto& calls = cb.Calls();
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
        return -1;
    }
};

// Result 0 accepts the file and 1 refuses it. A refused file still answers a dimension, and each
// refused case here expects 2.
TEST(HeaderCheck, DesignFileTest) {
    struct Case {
        const char* name;
        Bytes bytes;
        HRESULT result;
        int dimension;
    };
    // Options that the builder knows are changed before the header is built; the cases below that
    // it has no option for patch the finished bytes instead.
    auto header = [](auto change) {
        dgntest::HeaderOptions o;
        change(o);
        return Design().Add(dgntest::DesignHeader(o)).ToBytes();
    };
    Bytes bit6Only = header([](auto&) {});
    // 0x48 is level 8 in the low bits with bit 6 set and bit 7 clear. The level 7 case below
    // changes the level bits alone.
    bit6Only[0] = 0x48;
    Bytes level7 = header([](auto&) {});
    level7[0] = 0x07;
    Bytes deleted = header([](auto&) {});
    deleted[1] |= 0x80;
    const Bytes word2Zero = header([](auto& o) { o.word2 = 0; });
    Bytes words765 = header([](auto&) {});
    // Words are stored low byte first. With a high byte of 0x02, 0xFD makes 0x02FD = 765 words to
    // follow, one short of the 766 (0x02FE) written out in the five-byte case.
    words765[2] = 0xFD;
    // Word 2 lies in bytes 4 and 5, so six bytes are the fewest that hold it whole and five cut it
    // in half. The word 2 cases put the limit between 68 and 69, with 0 accepted as well.
    const Case cases[] = {
        {"2-D header", header([](auto&) {}), 0, 2},
        {"3-D header", header([](auto& o) { o.is3D = true; }), 0, 3},
        {"word 2 of 0", header([](auto& o) { o.word2 = 0; }), 0, 2},
        {"word 2 of 69", header([](auto& o) { o.word2 = 69; }), 0, 2},
        {"word 2 of 68", header([](auto& o) { o.word2 = 68; }), 1, 2},
        {"word 2 of 1", header([](auto& o) { o.word2 = 1; }), 1, 2},
        {"bit 6 without bit 7", bit6Only, 0, 2},
        {"level 7", level7, 1, 2},
        {"deleted", deleted, 1, 2},
        {"765 words to follow", words765, 1, 2},
        {"six bytes", Bytes(word2Zero.begin(), word2Zero.begin() + 6), 0, 2},
        {"five bytes", Bytes{0x08, 0x09, 0xFE, 0x02, 0x00}, 1, 2},
        {"empty", Bytes{}, 1, 2},
        {"a line first", Design().Add(dgntest::Line2D({0, 0}, {1, 1})).ToBytes(), 1, 2},
    };
    for (const auto& c : cases) {
        PassRun r(c.bytes, false);
        EXPECT_EQ(r.open, c.result) << c.name;
        int dimension = 0;
        EXPECT_EQ(DgnGetDimension(r.parser, &dimension), S_OK);
        EXPECT_EQ(dimension, c.dimension) << c.name;
    }
}

TEST(MasterPass, MasterBlockAndFontLookup) {
    PassRun r(Lines(1).ToBytes());
    EXPECT_EQ(r.read, S_OK);
    const auto& calls = r.cb.Calls();
    // Fatal, because the lines below index the list and a short one would be read past its end.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "BeginBlock 101 1 \"Master\" null");
    EXPECT_EQ(calls[1], "ResolveFontPath \"FONT.RSC\"");
    EXPECT_EQ(calls.back(), "EndBlock 101");
    EXPECT_TRUE(r.cb.BracketErrors().empty());
}

TEST(MasterPass, BeginBlockFailureEndsTheRead) {
    dgntest::RecordingCallback cb;
    cb.failSlot["BeginBlock"] = E_ABORT;
    std::uint32_t parser = 0;
    ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    const DgnHandle file = cb.AddFile(Lines(3).ToBytes());
    // The callback's own E_ABORT is not handed on: a failed BeginBlock makes the read answer
    // E_FAIL. No block was opened, so no EndBlock may follow, and no element is decoded.
    EXPECT_EQ(DgnReadDesign(parser, file, nullptr), E_FAIL);
    EXPECT_EQ(cb.Count("EndBlock"), 0u);
    EXPECT_EQ(cb.Count("SetLevel"), 0u);
    DgnDestroyParser(parser);
}

TEST(MasterPass, ProgressEvery256Elements) {
    // The reports are (lines + 1) / 256 rounded down, the 1 being the header: 510 lines make 511
    // elements and one report, 511 lines make 512 and two, and 1000 lines make 1001 and three.
    struct Case {
        int lines;
        std::size_t reports;
    } const cases[] = {{254, 0}, {255, 1}, {510, 1}, {511, 2}, {1000, 3}};
    for (const auto& c : cases) {
        // The header is element 1, so the 256th element is line 255.
        PassRun r(Lines(c.lines).ToBytes());
        EXPECT_EQ(r.read, S_OK);
        EXPECT_EQ(r.cb.Count("Progress"), c.reports) << c.lines;
        for (const auto& call : r.cb.CallsStartingWith("Progress")) {
            // "Progress " is nine characters long, so the number starts at index 9.
            const int percent = std::stoi(call.substr(9));
            EXPECT_GE(percent, 0);
            EXPECT_LE(percent, 100);
        }
    }
}

TEST(MasterPass, ProgressComesAfterTheReadAndBeforeTheDecode) {
    PassRun r(Lines(300).ToBytes());
    const int progress = r.IndexOf("Progress");
    // Fatal, because IndexOf answers -1 when there is no report and the lines below use the value
    // as an index.
    ASSERT_GE(progress, 0);
    int levelsBefore = 0;
    for (int i = 0; i < progress; ++i)
        if (r.cb.Calls()[i] == "SetLevel 101 1") ++levelsBefore;
    EXPECT_EQ(levelsBefore, 254); // lines 1-254 are elements 2-255
    EXPECT_EQ(r.cb.Calls()[progress + 1], "SetLevel 101 1");
}

TEST(MasterPass, StopRequestEndsAfterTheElementInHand) {
    dgntest::RecordingCallback cb;
    // The first report asks for the stop. The 601 elements would otherwise give a second report at
    // element 512, so a count of 1 shows that the loop ended. A stop is no failure: the read
    // answers S_OK and the block is closed.
    cb.progressStopAtCall = 1;
    std::uint32_t parser = 0;
    ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    const DgnHandle file = cb.AddFile(Lines(600).ToBytes());
    EXPECT_EQ(DgnReadDesign(parser, file, nullptr), S_OK);
    EXPECT_EQ(cb.Count("SetLevel 101 1"), 255u); // the 256th element was still decoded
    EXPECT_EQ(cb.Count("Progress"), 1u);
    EXPECT_EQ(cb.Calls().back(), "EndBlock 101");
    EXPECT_TRUE(cb.BracketErrors().empty());
    DgnDestroyParser(parser);
}

TEST(MasterPass, PercentOfAWrappedSizeIsClamped) {
    dgntest::RecordingCallback cb;
    std::uint32_t parser = 0;
    ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    const DgnHandle file = cb.AddFile(Lines(300).ToBytes());
    // By element 256 the position is far past 100 bytes, so the plain quotient would be well over
    // 100 percent.
    cb.FileOf(file).reportedSize = 100; // far smaller than the file
    EXPECT_EQ(DgnReadDesign(parser, file, nullptr), S_OK);
    EXPECT_EQ(cb.CallsStartingWith("Progress"), std::vector<std::string>{"Progress 100"});
    DgnDestroyParser(parser);

    std::uint32_t empty = 0;
    ASSERT_EQ(DgnCreateParser(&cb, &empty), S_OK);
    // Both reads share one callback, so the first read's "Progress 100" has to go before the
    // second is checked. A reported size of 0 must give 0 percent and no division by zero.
    cb.ClearCalls();
    const DgnHandle zeroSized = cb.AddFile(Lines(300).ToBytes());
    cb.FileOf(zeroSized).reportedSize = 0;
    EXPECT_EQ(DgnReadDesign(empty, zeroSized, nullptr), S_OK);
    EXPECT_EQ(cb.CallsStartingWith("Progress"), std::vector<std::string>{"Progress 0"});
    DgnDestroyParser(empty);
}

TEST(MasterPass, DeletedAndLinearPatternedElementsArePassedOver) {
    // Lines(0) is a design of the header alone. Each line added has a level of its own, so the
    // recorded SetLevel calls tell which elements came through: level 5 appears as 4, while levels
    // 3 and 4 would have appeared as 2 and 3.
    Design d = Lines(0);
    d.Add(dgntest::Line2D({0, 0}, {1, 1}).Level(3).Deleted());
    d.Add(dgntest::Line2D({0, 0}, {1, 1}).Level(4).Class(5));
    d.Add(dgntest::Line2D({0, 0}, {1, 1}).Level(5).Class(2));
    PassRun r(d.ToBytes());
    // The design header (level 8) and the class-2 line reach the dispatcher.
    EXPECT_EQ(r.cb.CallsStartingWith("SetLevel"),
              (std::vector<std::string>{"SetLevel 101 7", "SetLevel 101 4"}));
}

TEST(MasterPass, DeletedElementIsNotCountedForProgress) {
    Design d = Lines(254);
    d.Add(dgntest::Line2D({0, 0}, {1, 1}).Level(2).Deleted()); // element 256
    for (int i = 0; i < 10; ++i)
        d.Add(dgntest::Line2D({0, 0}, {1, 1}).Level(2));
    // The design has 266 elements, 265 of them not deleted. The deleted one holds place 256 and no
    // report is made for it. If it took no place, the line after it would be the 256th and would
    // give one report.
    PassRun r(d.ToBytes());
    EXPECT_EQ(r.cb.Count("Progress"), 0u);
}

TEST(MasterPass, DeletedSharedCellDefinitionTakesItsComponents) {
    // A definition whose word 18 counts its words after the first 19 plus two
    // components (two lines of 26 words).
    Element def(DGN_TYPE_SHARED_CELL_DEF);
    def.Level(1).Deleted();
    for (int i = 0; i < 10; ++i)
        def.Word(0);
    const unsigned defWords = static_cast<unsigned>(def.WordCount());
    def.SetWord(18, static_cast<std::uint16_t>(defWords - 19 + 52));
    Design d = Lines(0);
    d.Add(def);
    d.Add(dgntest::Line2D({0, 0}, {1, 1}).Level(7).Complex());
    d.Add(dgntest::Line2D({0, 0}, {1, 1}).Level(7).Complex());
    d.Add(dgntest::Line2D({0, 0}, {1, 1}).Level(9));
    PassRun r(d.ToBytes());
    EXPECT_EQ(r.read, S_OK);
    EXPECT_EQ(r.cb.CallsStartingWith("SetLevel"),
              (std::vector<std::string>{"SetLevel 101 7", "SetLevel 101 8"}));
}

TEST(MasterPass, HostileSkipCountsEndAtTheFirstElementThatIsNoComponent) {
    // A deleted definition claims 65,535 words: its one component is passed over, and the
    // line after it, which carries no complex bit, is read and drawn; a skip that claims
    // more than the file holds ends at the file's end.
    Element def(DGN_TYPE_SHARED_CELL_DEF);
    def.Level(1).Deleted().Word(0xFFFF);
    def.SetWord(18, 0xFFFF);
    Design d = Lines(0);
    d.Add(def);
    d.Add(dgntest::Line2D({0, 0}, {1, 1}).Level(7).Complex());
    d.Add(dgntest::Line2D({0, 0}, {1, 1}).Level(9));
    PassRun r(d.ToBytes());
    EXPECT_EQ(r.read, S_OK);
    // The design header's level (8), then the line's (9); the component's (7) is not sent.
    EXPECT_EQ(r.cb.CallsStartingWith("SetLevel"),
              (std::vector<std::string>{"SetLevel 101 7", "SetLevel 101 8"}));
    EXPECT_TRUE(r.cb.BracketErrors().empty());

    Design all = Lines(0);
    all.Add(def);
    all.Add(dgntest::Line2D({0, 0}, {1, 1}).Level(9).Complex());
    PassRun cut(all.ToBytes());
    EXPECT_EQ(cut.read, S_OK);
    EXPECT_EQ(cut.cb.Count("SetLevel 101 8"), 0u);
    EXPECT_TRUE(cut.cb.BracketErrors().empty());
}

TEST(MasterPass, TruncatedDesignsEndNormally) {
    const Bytes whole = Lines(5).ToBytes();
    // The step is odd, so the cuts fall on even and odd offsets, in the header and in the lines,
    // some of them in the middle of a word. A cut of 0 reads an empty file, which also has to
    // answer S_OK.
    for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
        PassRun r(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        EXPECT_EQ(r.read, S_OK) << cut;
        EXPECT_TRUE(r.cb.BracketErrors().empty()) << cut;
    }
}

TEST(MasterPass, ViewRecordReplacesTheDesignView) {
    // The design's own view turns by half a turn and hides level 5; the view record turns
    // by a quarter. Read through the record, the line is turned by the record's matrix,
    // every level is displayed and the design adds no view of its own.
    dgntest::HeaderOptions o;
    o.views[0].rotation = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
    // One bit stands for each level, lowest first: 0xFFEF clears bit 4, which is level 5.
    o.views[0].levels = {0xFFEF, 0xFFFF, 0xFFFF, 0xFFFF};
    Design d;
    d.Add(dgntest::DesignHeader(o));
    d.Add(dgntest::Line2D({0, 0}, {10, 0}).Level(5));
    for (const bool withRecord : {false, true}) {
        SCOPED_TRACE(withRecord);
        dgntest::RecordingCallback cb;
        std::uint32_t handle = 0;
        ASSERT_EQ(DgnCreateParser(&cb, &handle), S_OK);
        const DgnHandle file = cb.AddFile(d.ToBytes());
        DgnView view{};
        // The matrix is stored row by row. For the line's end (10, 0), the first row gives 0 and
        // the second gives 10, so it is drawn to 0,10; the design view's half turn gives -10,0.
        const double quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
        std::copy(quarter, quarter + 9, view.matrix);
        EXPECT_EQ(DgnReadDesign(handle, file, withRecord ? &view : nullptr), S_OK);
        // The line lies on level 5 and is drawn in both runs. Hiding that level in the design view
        // shows only in the level's display flag, checked below.
        EXPECT_EQ(cb.CallsStartingWith("DrawLine"),
                  std::vector<std::string>{withRecord ? "DrawLine 101 0 0 0 10"
                                                      : "DrawLine 101 0 0 -10 0"});
        char name[DGN_LEVEL_NAME_CHARS];
        int display = -1;
        std::uint32_t rgb = 0;
        // Levels are indexed from zero, so 4 asks for level 5. Display starts at -1, a value that
        // neither run expects, so an answer that was never written would fail the check.
        ASSERT_EQ(DgnGetLevel(handle, 4, name, &display, &rgb), S_OK);
        EXPECT_EQ(display, withRecord ? 1 : 0);
        int views = -1;
        ASSERT_EQ(DgnGetViewCount(handle, &views), S_OK);
        EXPECT_EQ(views, withRecord ? 0 : 1);
        DgnDestroyParser(handle);
    }
}

TEST(MasterPass, ProgressOfALargeFileDoesNotOverflow) {
    // Positions near the end of a 50,000,000-byte file: position x 100 does not fit 32 bits.
    struct FarCallback : dgntest::RecordingCallback {
        std::uint32_t TellFile(DgnHandle file) override {
            // Only the position told to the reader moves; the bytes still come from the small
            // file. 49,000,000 x 100 is 4,900,000,000, above the 32-bit limit of 4,294,967,295.
            // Wrapped, it would come out as 12 percent instead of 98.
            return RecordingCallback::TellFile(file) + 49000000u;
        }
    } cb;
    std::uint32_t parser = 0;
    ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    const DgnHandle file = cb.AddFile(Lines(300).ToBytes());
    cb.FileOf(file).reportedSize = 50000000;
    EXPECT_EQ(DgnReadDesign(parser, file, nullptr), S_OK);
    EXPECT_EQ(cb.CallsStartingWith("Progress"), std::vector<std::string>{"Progress 98"});
    DgnDestroyParser(parser);
}

TEST(MasterPass, AFailedElementEndsTheReadWithNothingAfterIt) {
    // A ring of a grouped-hole cell is pending when the cell's line string fails to draw:
    // the read answers the failure at once, with no flush of the group and no EndBlock.
    Design d = Lines(0);
    d.Add(dgntest::CellHeader2D("HOLES", {0, 0}).Hole().ComponentWords(500));
    d.Add(dgntest::Shape2D({{0, 0}, {10, 0}, {10, 10}, {0, 0}})
              .Linkage(dgntest::FillColorLinkage(4))
              .Complex());
    d.Add(dgntest::LineString2D({{0, 0}, {5, 5}}).Complex());
    // This line string follows the failing one. If the read went on, its "0,0 6,6" call would be
    // the last in the list instead of "0,0 5,5".
    d.Add(dgntest::LineString2D({{0, 0}, {6, 6}}));
    dgntest::RecordingCallback cb;
    cb.failSlot["DrawPolyline"] = E_OUTOFMEMORY;
    std::uint32_t parser = 0;
    ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    const DgnHandle file = cb.AddFile(d.ToBytes());
    EXPECT_EQ(DgnReadDesign(parser, file, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(cb.Calls().back(), "DrawPolyline 101 2 0,0 5,5");
    EXPECT_EQ(cb.Count("DrawPolyPolygon"), 0u);
    EXPECT_EQ(cb.Count("EndBlock"), 0u);
    DgnDestroyParser(parser);
}

TEST(Dispatcher, LevelSymbologyIsReadWhenPatternsAreHidden) {
    // The level symbology element's word 16 (level 3's symbology) reads as class 1, a
    // pattern component; with patterns hidden it is still read, and the line after it
    // takes level 1's colour 9 instead of its own colour 3.
    dgntest::HeaderOptions o;
    // Assigned, not added to the defaults, so each flag not named here is off, the one for
    // patterns included.
    o.views[0].flags = dgntest::kViewOn | dgntest::kViewLevelSymbology; // patterns hidden
    std::vector<std::uint16_t> levels(63, 0);
    // The colour sits in the high byte of a level's word, above the style bits.
    levels[0] = 9 << 8;
    levels[2] = 1; // level 3: style 1, read as class 1
    Design d;
    d.Add(dgntest::DesignHeader(o));
    d.Add(dgntest::LevelSymbology(5, levels)); // code 5: the colour is overridden
    d.Add(dgntest::Line2D({0, 0}, {1, 1}).Level(1).Symbology(3));
    PassRun r(d.ToBytes());
    EXPECT_EQ(r.read, S_OK);
    // The last colour call is the one to check, because the line is the design's last element.
    EXPECT_EQ(r.cb.CallsStartingWith("SetLineColor").back(), "SetLineColor 101 0x00C0C0C0");
}

TEST(Dispatcher, LevelAndClassFilters) {
    // A line that passes the filters is drawn by its decoder (result 0); one dropped by
    // the level test answers 1, one dropped by a class test 0, and neither is drawn.
    struct Case {
        const char* name;
        Element element;
        bool levelOff, constructionsHidden, patternsHidden, is3D;
        int result;
        bool drawn;
    } const cases[] = {
        {"plain", dgntest::Line2D({0, 0}, {1, 1}).Level(4), false, false, false, false, 0, true},
        {"level off", dgntest::Line2D({0, 0}, {1, 1}).Level(4), true, false, false, false, 1,
         false},
        {"level 0 always passes", dgntest::Line2D({0, 0}, {1, 1}).Level(0), true, false, false,
         false, 0, true},
        {"construction hidden", dgntest::Line2D({0, 0}, {1, 1}).Level(4).Class(2), false, true,
         false, false, 0, false},
        {"construction shown", dgntest::Line2D({0, 0}, {1, 1}).Level(4).Class(2), false, false,
         true, false, 0, true},
        {"pattern hidden", dgntest::Line2D({0, 0}, {1, 1}).Level(4).Class(1), false, false, true,
         false, 0, false},
        {"hidden 2-D text", dgntest::Text2D({0, 0}, "A").Level(4).Bit6(), false, false, false,
         false, 0, false},
    };
    for (const auto& c : cases) {
        dgntest::RecordingCallback cb;
        CDgnParser parser;
        parser.SetCallback(&cb);
        parser.ResetForFile();
        CDgnScaleContext sc(nullptr);
        sc.callback = &cb;
        sc.is3D = c.is3D;
        if (c.levelOff) sc.levelOn[0] = sc.levelOn[3] = 0;
        DgnParserProbe::Design(parser).showConstructions = c.constructionsHidden ? 0 : 1;
        DgnParserProbe::Design(parser).showPatterns = c.patternsHidden ? 0 : 1;
        const Bytes bytes = c.element.ToBytes();
        DgnElementBuffer buffer;
        std::copy(bytes.begin(), bytes.end(), buffer.bytes);
        EXPECT_EQ(parser.DispatchElement(sc, buffer, static_cast<int>(bytes.size() / 2)), c.result)
            << c.name;
        EXPECT_EQ(cb.Count("DrawLine") + cb.Count("BeginText"), c.drawn ? 1u : 0u) << c.name;
    }
}

} // namespace
