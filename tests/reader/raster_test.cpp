// Raster elements of 2-D designs, through whole passes over builder designs: images of 1
// and 8 bits per pixel with their palettes, rows in and out of order, rows and sizes
// outside the image, padded row data and placement; raster reference attachments with
// short and long names, the resolver's answers, the read test and the record limit.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "direct_run.h"
#include "parser_probe.h"
#include "pass_run.h"
#include "platform/win32.h"
#include "temp_dir.h"

namespace {

using dgntest::Calls;
using dgntest::Design2D;
using dgntest::Element;
using dgntest::PassRun;
using dgntest::RasterComponent;
using dgntest::RasterHeader;
using dgntest::RasterReference;

using Bytes = std::vector<std::uint8_t>;

// The raster and reference slots of a pass, in order.
Calls RasterCalls(const PassRun& r) {
    Calls out;
    for (const auto& call : r.cb.Calls())
        if (call.find("Raster") != std::string::npos || call.find("Reference") != std::string::npos)
            out.push_back(call);
    return out;
}

// An 8-bit image of 4 x `height` pixels of 1.0 design units at (0, 100).
Element Header8(std::uint16_t height, std::uint16_t width = 4) {
    return RasterHeader(2, width, height, 1.0, {0, 100, 0});
}

TEST(RasterElements, FormatsGiveImagesOfTheirDepthWithTheColourTable) {
    struct Case {
        const char* name;
        std::uint8_t format;
        Calls calls;
    } const cases[] = {
        {"format 1: 1 bit",
         1,
         {"CreateRasterBlock 501 4 1 1", "SetRasterPalette 501 2 first=255,255,255",
          "AddRasterRow 501 0", "PlaceRasterBlock 501 0 100 4 99"}},
        {"format 9: 1 bit",
         9,
         {"CreateRasterBlock 501 4 1 1", "SetRasterPalette 501 2 first=255,255,255",
          "AddRasterRow 501 0", "PlaceRasterBlock 501 0 100 4 99"}},
        {"format 2: 8 bits",
         2,
         {"CreateRasterBlock 501 4 1 8", "SetRasterPalette 501 256 first=255,255,255",
          "AddRasterRow 501 0", "PlaceRasterBlock 501 0 100 4 99"}},
        {"format 5: not decoded, its row passed over", 5, {}},
        {"format 0", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PassRun r(Design2D(
            {RasterHeader(c.format, 4, 1, 1.0, {0, 100, 0}), RasterComponent(0, {1, 2, 3, 4})}));
        EXPECT_EQ(r.read, S_OK);
        EXPECT_EQ(RasterCalls(r), c.calls);
        EXPECT_EQ(r.cb.BracketErrors(), Calls{});
    }
}

// The palette is the colour table in force at the header: a colour-table element before
// it changes the first entry.
TEST(RasterElements, ThePaletteIsTheColourTableInForce) {
    std::vector<dgntest::Rgb> colors(256, {0, 0, 0});
    colors[1] = {10, 20, 30}; // colour index 0
    PassRun r(Design2D({dgntest::ColorTable(colors), Header8(1)}));
    EXPECT_EQ(r.cb.CallsStartingWith("SetRasterPalette"),
              Calls{"SetRasterPalette 501 256 first=10,20,30"});
}

TEST(RasterElements, RowsInAnyOrderAndTheImageIsPlacedAtTheLastIndex) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> rows;
        Calls calls;
    } const cases[] = {
        {"in order",
         {0, 1, 2},
         {"AddRasterRow 501 0", "AddRasterRow 501 1", "AddRasterRow 501 2",
          "PlaceRasterBlock 501 0 100 4 97"}},
        {"the last first", {2, 0, 1}, {"AddRasterRow 501 2", "PlaceRasterBlock 501 0 100 4 97"}},
        {"0, 2, 1: row 1 finds no image",
         {0, 2, 1},
         {"AddRasterRow 501 0", "AddRasterRow 501 2", "PlaceRasterBlock 501 0 100 4 97"}},
        {"a row repeated", {1, 1}, {"AddRasterRow 501 1", "AddRasterRow 501 1"}},
        {"rows outside the image are skipped",
         {3, 0xFFFF, 0, 2},
         {"AddRasterRow 501 0", "AddRasterRow 501 2", "PlaceRasterBlock 501 0 100 4 97"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Element> elements{Header8(3)};
        for (std::uint16_t row : c.rows)
            elements.push_back(RasterComponent(row, {9, 9, 9, 9}));
        PassRun r(Design2D(elements));
        Calls calls = RasterCalls(r);
        calls.erase(calls.begin(), calls.begin() + 2); // CreateRasterBlock, SetRasterPalette
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(RasterElements, ComponentsWithoutAnOpenImageAndEmptySizesArePassedOver) {
    struct Case {
        const char* name;
        std::vector<Element> elements;
        Calls calls;
    } const cases[] = {
        {"a component before any header", {RasterComponent(0, {1})}, {}},
        {"width 0", {RasterHeader(2, 0, 1, 1.0, {0, 0, 0}), RasterComponent(0, {1})}, {}},
        {"height 0", {RasterHeader(2, 4, 0, 1.0, {0, 0, 0}), RasterComponent(0, {1})}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dgntest::DirectRun run;
        for (const auto& e : c.elements)
            EXPECT_EQ(run.Dispatch(e), 1);
        EXPECT_EQ(run.cb.Calls(), c.calls);
    }
}

// A header while an image is open starts a new one; the rows that follow go to it.
TEST(RasterElements, ANewHeaderDropsTheOpenImage) {
    PassRun r(Design2D({Header8(2), RasterComponent(0, {1}), Header8(1), RasterComponent(1, {1}),
                        RasterComponent(0, {1})}));
    EXPECT_EQ(RasterCalls(r),
              (Calls{"CreateRasterBlock 501 4 2 8", "SetRasterPalette 501 256 first=255,255,255",
                     "AddRasterRow 501 0", "CreateRasterBlock 502 4 1 8",
                     "SetRasterPalette 502 256 first=255,255,255", "AddRasterRow 502 0",
                     "PlaceRasterBlock 502 0 100 4 99"}));
}

// A failing CreateRasterBlock opens no image: its rows are passed over and the pass goes on.
TEST(RasterElements, AFailedCreationOpensNoImage) {
    dgntest::DirectRun run;
    run.cb.failSlot["CreateRasterBlock"] = E_OUTOFMEMORY;
    EXPECT_EQ(run.Dispatch(Header8(1)), 1);
    EXPECT_EQ(run.Dispatch(RasterComponent(0, {1})), 1);
    EXPECT_EQ(run.cb.Count("AddRasterRow"), 0u);
}

TEST(RasterElements, PlacementFromTheOriginAndThePixelSize) {
    struct Case {
        const char* name;
        double pixelSize;
        dgntest::Point3 origin;
        const char* placed;
    } const cases[] = {
        {"pixel size 2.5", 2.5, {100, 1000, 0}, "PlaceRasterBlock 501 100 1000 125 990"},
        {"negative origin, truncation toward zero",
         0.25,
         {-3, -3, 7},
         "PlaceRasterBlock 501 -3 -3 0 -4"},
        {"beyond 32 bits",
         1e9,
         {2000000000, -2000000000, 0},
         "PlaceRasterBlock 501 2000000000 -2000000000 -2147483648 -2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PassRun r(
            Design2D({RasterHeader(2, 10, 4, c.pixelSize, c.origin), RasterComponent(3, {0})}));
        EXPECT_EQ(r.cb.CallsStartingWith("PlaceRasterBlock"), Calls{c.placed});
    }
}

// Each row reaches the callback as the whole padded row: the pixels the element holds,
// zeros for the rest, never a byte of the element after the row.
TEST(RasterElements, RowsArePaddedFromTheBytesTheElementHolds) {
    struct Case {
        const char* name;
        std::uint16_t width;
        std::uint8_t format;
        Bytes pixels;
        Bytes row;
    } const cases[] = {
        {"8 bits, width 10: stride 12, all held",
         10,
         2,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0}},
        {"8 bits, two pixels held", 10, 2, {7, 8}, {7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"8 bits, more bytes than the row", 3, 2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}},
        {"1 bit, width 33: stride 8", 33, 1, {0xFF, 0x80}, {0xFF, 0x80, 0, 0, 0, 0, 0, 0}},
        {"no pixels at all", 4, 2, {}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PassRun r(Design2D(
            {RasterHeader(c.format, c.width, 2, 1.0, {0, 0, 0}), RasterComponent(0, c.pixels)}));
        ASSERT_EQ(r.cb.rasterRows[501].size(), 1u);
        EXPECT_EQ(r.cb.rasterRows[501][0], c.row);
    }
}

// The widest 8-bit row: 65,535 pixels in a 65,536-byte row, of which the element buffer
// holds at most 8,146 bytes.
TEST(RasterElements, TheWidestRowIsPaddedPastTheElementBuffer) {
    PassRun r(Design2D(
        {RasterHeader(2, 0xFFFF, 1, 1.0, {0, 0, 0}), RasterComponent(0, Bytes(9000, 0x5A))}));
    ASSERT_EQ(r.cb.rasterRows[501].size(), 1u);
    const Bytes& row = r.cb.rasterRows[501][0];
    ASSERT_EQ(row.size(), 65536u);
    const std::size_t held = 8192 - 46;
    EXPECT_EQ(Bytes(row.begin(), row.begin() + held), Bytes(held, 0x5A));
    EXPECT_EQ(Bytes(row.begin() + held, row.end()), Bytes(row.size() - held, 0));
}

// A nested model (a reference file, a shared-cell instance) that draws no image leaves the
// open one alone; one that begins an image of its own leaves none open after it.
TEST(RasterElements, AnImageIsNotFinishedAcrossANestedModelThatBeganOne) {
    for (bool nestedImage : {false, true}) {
        SCOPED_TRACE(nestedImage ? "the nested model begins an image" : "no image inside");
        dgntest::DirectRun run;
        run.Dispatch(Header8(2));
        run.Dispatch(RasterComponent(0, {1}));
        {
            CDgnPass nested(run.parser, DgnPassKind::Instance, run.sc,
                            DgnParserProbe::AreaAt(run.parser, 1));
            nested.Start();
            if (nestedImage) {
                run.Dispatch(Header8(3));
                run.Dispatch(RasterComponent(0, {1}));
            }
        }
        EXPECT_EQ(run.Dispatch(RasterComponent(1, {1})), nestedImage ? 1 : 0);
        EXPECT_EQ(run.cb.CallsStartingWith("PlaceRasterBlock"),
                  nestedImage ? Calls{} : Calls{"PlaceRasterBlock 501 0 100 4 98"});
    }
}

TEST(RasterElements, NotDecodedIn3DModels) {
    dgntest::DirectRun run(true);
    for (const Element& e :
         {Header8(1), RasterComponent(0, {1}), RasterReference("site.tif", 0, 0, 1, 1)})
        EXPECT_EQ(run.Dispatch(e), 1);
    EXPECT_EQ(run.cb.Count("CreateRasterBlock"), 0u);
    EXPECT_EQ(run.cb.Count("ResolveReferencePath"), 0u);
}

// ---- Raster reference attachments ----

class RasterReferences : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = dgntest::ProcessTempDir() + "rasters/";
        ::mkdir(dir_.c_str(), 0700);
    }
    void TearDown() override {
        for (const std::string& f : made_)
            std::remove(f.c_str());
        ::rmdir(dir_.c_str());
    }
    // A file of the folder, made; its path with backslashes, as the reader gives it on.
    std::string Make(const std::string& name) {
        const std::string path = dir_ + name;
        std::ofstream(path) << "pixels";
        made_.push_back(path);
        return Windows(path);
    }
    static std::string Windows(std::string path) {
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }
    std::string dir_;
    std::vector<std::string> made_;
};

TEST_F(RasterReferences, AReadableFileIsRecordedAndAnnounced) {
    const std::string path = Make("site.tif");
    PassRun r(Design2D({RasterReference(dir_ + "site.tif", 100.75, -20.5, 300.9, 200.1)}));
    EXPECT_EQ(RasterCalls(r), (Calls{"ResolveReferencePath \"" + path + "\"",
                                     "BeginReference \"" + path + "\" 1 100 -20 300 200",
                                     "EndReference \"" + path + "\""}));
    int count = 0;
    ASSERT_EQ(DgnGetRasterRefCount(r.parser, &count), S_OK);
    ASSERT_EQ(count, 1);
    DgnRasterRef ref{};
    ASSERT_EQ(DgnGetRasterRef(r.parser, 0, &ref), S_OK);
    EXPECT_EQ(std::string(ref.path), path);
    EXPECT_EQ(ref.originX, 100.75);
    EXPECT_EQ(ref.originY, -20.5);
    EXPECT_EQ(ref.extentX, 300.9);
    EXPECT_EQ(ref.extentY, 200.1);
    EXPECT_EQ(DgnGetRasterRef(r.parser, 1, &ref), E_FAIL);
}

TEST_F(RasterReferences, TheResolversAnswersAndTheReadTest) {
    const std::string there = Make("there.tif");
    struct Case {
        const char* name;
        std::string element; // the name in the element
        int answer;
        std::string out;
        std::string recorded; // empty: nothing recorded
    } const cases[] = {
        {"skip", dir_ + "there.tif", DGN_PATH_SKIP, "", ""},
        {"the name as it is", dir_ + "there.tif", DGN_PATH_USE_INPUT, "", there},
        {"the path written back", "gone.tif", DGN_PATH_USE_OUTPUT, there, there},
        {"any other answer is the path written back", "gone.tif", 7, there, there},
        {"a file that cannot be read", dir_ + "missing.tif", DGN_PATH_USE_INPUT, "", ""},
        {"an empty path written back", dir_ + "there.tif", DGN_PATH_USE_OUTPUT, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dgntest::DirectRun run;
        run.cb.referencePathResult = c.answer;
        run.cb.referencePathOut = c.out;
        EXPECT_EQ(run.Dispatch(RasterReference(c.element, 0, 0, 1, 1)), c.recorded.empty() ? 1 : 0);
        EXPECT_EQ(run.parser.GetRasterRefCount(), c.recorded.empty() ? 0 : 1);
        EXPECT_EQ(run.cb.Count("BeginReference"), c.recorded.empty() ? 0u : 1u);
        DgnRasterRef ref{};
        run.parser.GetRasterRef(0, &ref);
        EXPECT_EQ(std::string(ref.path), c.recorded);
    }
}

// Forward slashes become backslashes; a name with a separator goes to the resolver as it
// stands, a bare name made absolute against the current folder.
TEST_F(RasterReferences, SeparatorsAndBareNames) {
    char full[DGN_MAX_PATH] = {};
    ASSERT_GT(GetFullPathNameA("site.tif", DGN_MAX_PATH, full, nullptr), 0u);
    const struct {
        const char* element;
        std::string resolved;
    } cases[] = {
        {"maps/site.tif", "maps\\site.tif"},
        {"maps\\site.tif", "maps\\site.tif"},
        {"site.tif", full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        dgntest::DirectRun run;
        run.cb.referencePathResult = DGN_PATH_SKIP;
        run.Dispatch(RasterReference(c.element, 0, 0, 1, 1));
        EXPECT_EQ(run.cb.Calls(), Calls{"ResolveReferencePath \"" + c.resolved + "\""});
    }
    EXPECT_NE(std::string(full).find('\\'), std::string::npos);
}

TEST_F(RasterReferences, LongNamesAreAssembledWithinTheElementAnd259Characters) {
    const std::string folder = Windows(dir_);
    const std::string file = "a-rather-long-file-name.tif";
    // The split between the first part and the linkage text lies inside the folder.
    const std::string first = folder.substr(0, 10);
    const std::string rest = folder.substr(10) + file;
    const std::string x58(58, 'x'), x59(59, 'x'), y200(200, 'y');
    struct Case {
        const char* name;
        Element element;
        std::string resolved; // empty: the resolver is not asked
    } const cases[] = {
        {"first part and linkage text", dgntest::LongNameRasterReference(first, rest, 0, 0, 1, 1),
         folder + file},
        {"no long-name marker: the empty name is no reference",
         RasterReference("", 0, 0, 1, 1).Linkage({0x007F}), ""},
        {"259 characters", dgntest::LongNameRasterReference("\\" + x58, y200, 0, 0, 1, 1),
         "\\" + x58 + y200},
        {"260 characters do not fit",
         dgntest::LongNameRasterReference("\\" + x59, y200, 0, 0, 1, 1), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dgntest::DirectRun run;
        run.cb.referencePathResult = DGN_PATH_SKIP;
        run.Dispatch(c.element);
        EXPECT_EQ(run.cb.Calls(), c.resolved.empty()
                                      ? Calls{}
                                      : Calls{"ResolveReferencePath \"" + c.resolved + "\""});
    }
}

// A name without its NUL ends where the element ends; one that runs past 259 characters
// is no name. (Made absolute, a bare name this long no longer fits and goes on as it is.)
TEST_F(RasterReferences, AShortNameEndsAtTheElementsEnd) {
    for (std::size_t length : {258u, 260u}) {
        SCOPED_TRACE(length);
        dgntest::DirectRun run;
        run.cb.referencePathResult = DGN_PATH_SKIP;
        run.Dispatch(Element(90).Raw(Bytes(6, 0)).Raw(Bytes(length, 'n')));
        EXPECT_EQ(run.cb.Calls(),
                  length == 258 ? Calls{"ResolveReferencePath \"" + std::string(length, 'n') + "\""}
                                : Calls{});
    }
}

// A long name whose linkage marker is missing stays empty: no reference, and no failure.
TEST_F(RasterReferences, ALongNameWithoutItsLinkageIsEmpty) {
    dgntest::DirectRun run;
    Element e = RasterReference("", 0, 0, 1, 1);
    e.SetWord(20, 0x0100); // byte 41 = 1: the long-name marker, and no linkage
    EXPECT_EQ(run.Dispatch(e), 0);
    EXPECT_EQ(run.cb.Count("ResolveReferencePath"), 0u);
}

TEST_F(RasterReferences, AtMost31AreRecorded) {
    const std::string path = Make("many.tif");
    std::vector<Element> elements;
    for (int i = 0; i < 33; ++i)
        elements.push_back(RasterReference(dir_ + "many.tif", i, 0, 1, 1));
    PassRun r(Design2D(elements));
    int count = 0;
    DgnGetRasterRefCount(r.parser, &count);
    EXPECT_EQ(count, 31);
    EXPECT_EQ(r.cb.Count("ResolveReferencePath"), 31u);
    DgnRasterRef ref{};
    ASSERT_EQ(DgnGetRasterRef(r.parser, 30, &ref), S_OK);
    EXPECT_EQ(ref.originX, 30.0);
}

} // namespace
