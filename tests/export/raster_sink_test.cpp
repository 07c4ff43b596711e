// The raster sink: storage set-up, stored lines of each kind, calls outside the image
// refused without overrunning it, and no byte of it reaching the stream.
#include <vector>

#include "export_fixture.h"
#include "save_raster_data.h"

namespace {

class RasterSinkTest : public ExportTest {
protected:
    // The sink has to go before the base TearDown, which releases the structure and filter and
    // then runs the host's TearDown with its leak check. A reference still held here would count
    // as a leak.
    void TearDown() override {
        sink.Release();
        ExportTest::TearDown();
    }
    // Must run before any other helper, since they all use `sink`. A failed ASSERT returns from
    // this function only, and the test body then goes on with a null sink.
    void StartSink() {
        Start();
        CComPtr<IUnknown> object;
        ASSERT_EQ(structure->CreateObject(VN_RASTER_BLOCK, CComVariant(0), nullptr, &object), S_OK);
        ASSERT_EQ(object->QueryInterface(IID_IVnSaveRasterData, reinterpret_cast<void**>(&sink)),
                  S_OK);
    }
    // The downcast holds because the sink comes from the structure's own CreateObject for a raster
    // block. It gives the tests the stored image, which the interface does not show.
    CVnSaveRasterData* Object() { return static_cast<CVnSaveRasterData*>(sink.p); }
    HRESULT Create(LONG width, LONG height, LONG bits, LONG colors = 0,
                   const LONG* table = nullptr) {
        return sink->CreateRasterStorage(width, height, bits, 96, 96, nullptr, colors, table);
    }
    // The set pixels of host line `line` of a 1-bit image `width` pixels wide.
    std::vector<int> SetPixels(LONG line, int width) {
        std::vector<int> out;
        // The leftmost pixel is the highest bit of its byte, so pixel 9 is mask 0x40 of byte 1.
        // `width` may exceed the image's width to look at the padding too, but must stay within
        // the stride times eight.
        const std::uint8_t* row = Object()->Line(line);
        for (int p = 0; p < width; ++p)
            if (row[p / 8] & (0x80 >> (p % 8))) out.push_back(p);
        return out;
    }

    CComPtr<IVnSaveRasterData> sink;
};

} // namespace

// Rows are padded to whole 32-bit units: three pixels of 24 bits are 72 bits, rounded up to 96, or
// 12 bytes, and 33 pixels of one bit take 8 bytes. The sink is used again for each case, so a
// refused depth must also drop the storage of the case before.
TEST_F(RasterSinkTest, StorageStrideAndPalette) {
    StartSink();
    struct Case {
        LONG width, bits;
        HRESULT want;
        LONG stride;
    };
    const Case cases[] = {
        {3, 24, S_OK, 12}, {33, 1, S_OK, 8},   {1, 32, S_OK, 4},  {5, 4, S_OK, 4},
        {3, 16, S_OK, 8},  {9, 8, S_OK, 12},   {4, 2, E_FAIL, 0}, {4, 12, E_FAIL, 0},
        {4, 0, E_FAIL, 0}, {4, -8, E_FAIL, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Create(c.width, 2, c.bits), c.want) << c.width << " " << c.bits;
        EXPECT_EQ(Object()->HasStorage(), c.want == S_OK) << c.bits;
        if (c.want == S_OK) {
            EXPECT_EQ(Object()->Stride(), c.stride) << c.width << " " << c.bits;
        }
    }
    ASSERT_EQ(Create(8, 1, 1), S_OK); // no colours given: white, then black
    EXPECT_EQ(Object()->ColorCount(), 2);
    EXPECT_EQ(Object()->PaletteEntry(0)[0], 255);
    EXPECT_EQ(Object()->PaletteEntry(0)[2], 255);
    EXPECT_EQ(Object()->PaletteEntry(1)[0], 0);
    const LONG table[2] = {0x00112233, 0x00445566};
    ASSERT_EQ(Create(8, 1, 8, 2, table), S_OK);
    EXPECT_EQ(Object()->ColorCount(), 2);
    // The low byte of a table colour is stored first: 0x00445566 starts its entry with 0x66.
    EXPECT_EQ(Object()->PaletteEntry(1)[0], 0x66);
}

TEST_F(RasterSinkTest, RefusedStorageLeavesNone) {
    StartSink();
    // The table has one entry, so the cases with 257 and -1 colours must be refused by their count
    // before the table is read.
    const LONG table[1] = {0};
    struct Case {
        const char* name;
        LONG width, height, bits, colors;
        const LONG* table;
        HRESULT want;
    };
    // The size limit is on stride times height: 4096 pixels of 32 bits give 16384 bytes a row, and
    // 16384 rows are exactly 256 MiB, so row 16385 is too many. In the last case the stride alone
    // would be 2^31 bytes, one more than a signed 32-bit value holds, so the sizes need wider
    // arithmetic.
    const Case cases[] = {
        {"too many colours", 4, 4, 8, 257, table, E_INVALIDARG},
        {"negative colours", 4, 4, 8, -1, table, E_INVALIDARG},
        {"no colour table", 4, 4, 8, 1, nullptr, E_POINTER},
        {"no width", 0, 4, 8, 0, nullptr, E_INVALIDARG},
        {"negative height", 4, -4, 8, 0, nullptr, E_INVALIDARG},
        {"beyond a 32-bit size", 0x7FFFFFFF, 0x7FFFFFFF, 32, 0, nullptr, E_OUTOFMEMORY},
        // Images are kept up to 256 MiB; larger ones are refused before anything is taken.
        {"2 GiB", 16384, 32767, 32, 0, nullptr, E_OUTOFMEMORY},
        {"one row beyond 256 MiB", 4096, 16385, 32, 0, nullptr, E_OUTOFMEMORY},
        {"one row wider than 256 MiB", 0x7FFFFFFF, 1, 8, 0, nullptr, E_OUTOFMEMORY},
    };
    for (const Case& c : cases) {
        // Storage is made anew before each refused call. HasStorage() being false afterwards then
        // means that the call dropped the earlier image, not merely that none was ever there.
        ASSERT_EQ(Create(4, 4, 8), S_OK);
        EXPECT_EQ(Create(c.width, c.height, c.bits, c.colors, c.table), c.want) << c.name;
        EXPECT_FALSE(Object()->HasStorage()) << c.name;
    }
}

TEST_F(RasterSinkTest, AnImageOfTheLargestSizeIsKept) {
    StartSink();
    ASSERT_EQ(Create(4096, 16384, 32), S_OK); // 256 MiB: taken zeroed, its pages untouched
    EXPECT_EQ(Object()->Stride(), 16384);
    std::vector<BYTE> line(16384, 0x5A);
    EXPECT_EQ(sink->AddScanline1(VN_RASTER_RGBA, 16383, 1, 16384, line.data()), S_OK);
    EXPECT_EQ(Object()->Line(16383)[16383], 0x5A);
    EXPECT_EQ(Object()->Line(0)[0], 0);
    EXPECT_EQ(sink->EndObject(), S_OK);
}

TEST_F(RasterSinkTest, CopiedLinesAreStoredBottomUp) {
    StartSink();
    ASSERT_EQ(Create(2, 3, 8), S_OK); // stride 4
    // The source lines are 5 bytes apart but a stored row takes 4, so the 9 that ends the first
    // line is dropped and the second starts at the 5. Stepping by the stride instead would shift
    // every line after the first.
    const BYTE lines[10] = {1, 2, 3, 4, 9, 5, 6, 7, 8, 9};
    EXPECT_EQ(sink->AddScanline1(VN_RASTER_INDEX_8, 1, 2, 5, lines), S_OK);
    EXPECT_EQ(Object()->Line(0)[0], 0);
    EXPECT_EQ(Object()->Line(1)[3], 4);
    EXPECT_EQ(Object()->Line(2)[0], 5);
    EXPECT_EQ(Object()->Line(2)[3], 8);
    // Host line 2 is the first row of the buffer.
    EXPECT_EQ(Object()->Line(2) + 4, Object()->Line(1));
}

TEST_F(RasterSinkTest, RunListsSetTheirPixels) {
    StartSink();
    // Runs are clipped to the stored row of 64 bits, not to the width of 40, so padding pixels can
    // be set and the checks read all 64 positions.
    ASSERT_EQ(Create(40, 6, 1), S_OK); // stride 8: 64 pixel positions
    // A run is a start and an end, the end not included: 3, 6 sets pixels 3 to 5. A run whose end
    // equals its start still sets one pixel, as 9, 9 does. 0xFFFF in place of a start ends the
    // list, and at the front it leaves the line empty.
    const std::uint16_t run16[][4] = {
        {3, 6, 0xFFFF, 0}, {9, 9, 0xFFFF, 0}, {0xFFFF, 0, 0, 0}, {60, 200, 0xFFFF, 0}};
    for (LONG line = 0; line < 4; ++line)
        EXPECT_EQ(sink->AddScanline1(VN_RASTER_RLC_16, line, 1, 8,
                                     reinterpret_cast<const BYTE*>(run16[line])),
                  S_OK);
    EXPECT_EQ(SetPixels(0, 64), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(SetPixels(1, 64), (std::vector<int>{9}));
    EXPECT_EQ(SetPixels(2, 64), (std::vector<int>{}));
    EXPECT_EQ(SetPixels(3, 64), (std::vector<int>{60, 61, 62, 63})); // clipped to the row
    // In 32-bit lists only -1 ends the line. Another negative start is clipped to the row, so -5,
    // 2 sets pixels 0 and 1.
    const std::int32_t run32[6] = {-5, 2, 30, 32, -1, 0};
    EXPECT_EQ(sink->AddScanline1(VN_RASTER_RLC_32, 4, 1, 24, reinterpret_cast<const BYTE*>(run32)),
              S_OK);
    EXPECT_EQ(SetPixels(4, 64), (std::vector<int>{0, 1, 30, 31}));
    // A line without its terminator ends where the line does; a lone start is not read.
    const std::uint16_t open[3] = {1, 3, 7};
    EXPECT_EQ(sink->AddScanline1(VN_RASTER_RLC_16, 5, 1, 6, reinterpret_cast<const BYTE*>(open)),
              S_OK);
    EXPECT_EQ(SetPixels(5, 64), (std::vector<int>{1, 2}));
}

// Runs in any order, overlapping or not, set the same pixels, whole bytes and partial ones.
TEST_F(RasterSinkTest, RunsInAnyOrderSetTheirUnion) {
    StartSink();
    ASSERT_EQ(Create(40, 1, 1), S_OK); // stride 8: 64 pixel positions
    auto range = [](int first, int end) {
        std::vector<int> out;
        for (int p = first; p < end; ++p)
            out.push_back(p);
        return out;
    };
    // Joins without sorting, so the parts must be passed in ascending order, as SetPixels returns
    // its pixels.
    auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The run 3 to 11 in the case that falls back bridges 2 to 4 and 10 to 12, giving 2 to 11
    // without a gap. In the last case 70 to 90 lies wholly past the row and sets nothing, while
    // the run after it must still be read and clipped to 60 to 63.
    const struct {
        const char* name;
        std::vector<std::uint16_t> runs; // ended by 0xFFFF
        std::vector<int> pixels;
    } cases[] = {
        {"within one byte", {9, 12, 0xFFFF}, range(9, 12)},
        {"across whole bytes", {3, 29, 0xFFFF}, range(3, 29)},
        {"the whole row", {0, 64, 0xFFFF}, range(0, 64)},
        {"in order, apart",
         {1, 3, 16, 24, 40, 41, 0xFFFF},
         join(join(range(1, 3), range(16, 24)), range(40, 41))},
        {"out of order, overlapping", {20, 30, 5, 10, 8, 25, 0xFFFF}, range(5, 30)},
        {"falling back into a gap",
         {30, 40, 2, 4, 10, 12, 3, 11, 0xFFFF},
         join(range(2, 12), range(30, 40))},
        {"inside an earlier run", {0, 64, 10, 20, 0xFFFF}, range(0, 64)},
        {"one past the row, one before it", {70, 90, 60, 200, 0xFFFF}, range(60, 64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sink->AddScanline1(VN_RASTER_RLC_16, 0, 1, static_cast<LONG>(2 * c.runs.size()),
                                     reinterpret_cast<const BYTE*>(c.runs.data())),
                  S_OK);
        EXPECT_EQ(SetPixels(0, 64), c.pixels);
    }
}

// A 1-bit image of 150,994,977 x 4 pixels whose lines each hold a thousand runs over
// nearly the whole row, first in order and then falling back: every run is set a byte at
// a time and overlapping runs are merged, so the lines are stored at once.
TEST_F(RasterSinkTest, LongRowsOfOverlappingRunsAreStoredAtOnce) {
    StartSink();
    constexpr LONG kWidth = 150994977;
    ASSERT_EQ(Create(kWidth, 4, 1), S_OK);
    const LONG stride = Object()->Stride();
    ASSERT_EQ(stride, (kWidth + 31) / 32 * 4);
    std::vector<std::int32_t> ordered, falling;
    for (std::int32_t i = 0; i < 1000; ++i) {
        // The ordered runs meet end to start, from pixel 1 up to 1000001. Each falling run starts
        // 7 pixels before the one added earlier and ends one pixel sooner, so nearly all of the
        // row is covered a thousand times. Setting that pixel by pixel would take about 150
        // billion steps a line.
        ordered.insert(ordered.end(), {i * 1000 + 1, (i + 1) * 1000 + 1});
        falling.insert(falling.end(), {(999 - i) * 7 + 1, kWidth - i});
    }
    // The final run reaches far past the row and has to be clipped to it. The -1 after it is the
    // terminator.
    ordered.insert(ordered.end(), {1000 * 1000 + 1, 0x7FFFFFFF, -1});
    falling.push_back(-1);
    for (LONG line = 0; line < 4; ++line) {
        const auto& runs = line % 2 ? falling : ordered;
        EXPECT_EQ(sink->AddScanline1(VN_RASTER_RLC_32, line, 1, static_cast<LONG>(4 * runs.size()),
                                     reinterpret_cast<const BYTE*>(runs.data())),
                  S_OK);
    }
    for (LONG line = 0; line < 4; ++line) {
        SCOPED_TRACE(line);
        const std::uint8_t* row = Object()->Line(line);
        EXPECT_EQ(row[0], 0x7F); // pixel 0 clear, 1-7 set
        EXPECT_EQ(row[stride / 2], 0xFF);
        // The falling runs end at the image's last pixel, the first of its byte; the
        // ordered ones run on to the row's end.
        EXPECT_EQ(row[(kWidth - 1) / 8], line % 2 ? 0x80 : 0xFF);
        EXPECT_EQ(row[stride - 1], line % 2 ? 0 : 0xFF);
    }
}

TEST_F(RasterSinkTest, OtherKindsAndCallsOutsideTheImage) {
    StartSink();
    const BYTE line[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Missing storage is reported before the arguments matter: this call is otherwise well formed
    // and still gets E_FAIL.
    EXPECT_EQ(sink->AddScanline1(VN_RASTER_RGB, 0, 1, 8, line), E_FAIL); // no storage
    ASSERT_EQ(Create(2, 2, 8), S_OK);
    struct Case {
        const char* name;
        VN_RASTER_TYPE type;
        LONG start, lines, bytes;
        const BYTE* data;
        HRESULT want;
    };
    // Kinds that are not stored, even an unknown one, answer S_OK and leave the image as it was.
    // Start 1 with 0x7FFFFFFF lines would overflow a 32-bit sum, so the range test must not depend
    // on that addition. A line of 3 bytes is short although the image is 2 pixels wide, because
    // the stride of 4 counts. Zero lines are accepted even at start 2, just past the image, and
    // with null data.
    const Case cases[] = {
        {"bw", VN_RASTER_BW, 0, 1, 8, line, S_OK},
        {"rle 8", VN_RASTER_RLE_8, 0, 1, 8, line, S_OK},
        {"wb", VN_RASTER_WB, 0, 1, 8, line, S_OK},
        {"unknown kind", static_cast<VN_RASTER_TYPE>(77), 0, 1, 8, line, S_OK},
        {"negative start", VN_RASTER_RGB, -1, 1, 8, line, E_INVALIDARG},
        {"past the last line", VN_RASTER_RGB, 1, 2, 4, line, E_INVALIDARG},
        {"huge line count", VN_RASTER_RGB, 1, 0x7FFFFFFF, 4, line, E_INVALIDARG},
        {"negative line count", VN_RASTER_RGB, 0, -1, 4, line, E_INVALIDARG},
        {"short line", VN_RASTER_INDEX_8, 0, 1, 3, line, E_INVALIDARG},
        {"negative line length", VN_RASTER_RLC_16, 0, 1, -2, line, E_INVALIDARG},
        {"no data", VN_RASTER_RGB, 0, 1, 4, nullptr, E_POINTER},
        {"no lines", VN_RASTER_RGB, 2, 0, 4, nullptr, S_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sink->AddScanline1(c.type, c.start, c.lines, c.bytes, c.data), c.want) << c.name;
    // The data is all 0xFF, so a zero here shows that neither the ignored kinds nor the refused
    // calls stored a byte.
    EXPECT_EQ(Object()->Line(0)[0], 0);
    EXPECT_EQ(Object()->Line(1)[0], 0);
}

TEST_F(RasterSinkTest, EndObjectFreesTheImageAndNothingIsWritten) {
    StartSink();
    // EndObject needs an image to end: it fails before Create and again once the image has been
    // freed.
    EXPECT_EQ(sink->EndObject(), E_FAIL);
    ASSERT_EQ(Create(4, 4, 24), S_OK);
    const BYTE line[12] = {1, 2, 3};
    EXPECT_EQ(sink->AddScanline1(VN_RASTER_RGB, 0, 1, 12, line), S_OK);
    const LONG counts[1] = {12};
    const LONG region[4] = {0, 0, 4, 4};
    // This and the next three calls only have to be accepted. The stream is checked further down,
    // to show that they add nothing to the file.
    EXPECT_EQ(sink->AddScanline2(VN_RASTER_RGB, 0, 1, counts, 12, line), S_OK);
    EXPECT_EQ(sink->StartPolyClipRegion(2, region, 1, counts, 0), S_OK);
    EXPECT_EQ(sink->AppendPolyClipRegion(2, region, 1, counts, 0), S_OK);
    EXPECT_EQ(sink->PutAttribute(CComBSTR(u"Name"), CComVariant(1)), S_OK);
    EXPECT_EQ(sink->EndObject(), S_OK);
    EXPECT_FALSE(Object()->HasStorage());
    EXPECT_EQ(sink->AddScanline1(VN_RASTER_RGB, 0, 1, 12, line), E_FAIL);
    EXPECT_EQ(sink->EndObject(), E_FAIL);
    EXPECT_EQ(AfterSeed().size(), 0u);
    EXPECT_EQ(filter->CloseDocument(), S_OK);
    EXPECT_EQ(AfterSeed().size(), 2u); // the end-of-design word alone
    CComPtr<ISupportErrorInfo> info;
    ASSERT_EQ(sink->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IVnSaveRasterData), S_OK);
}
