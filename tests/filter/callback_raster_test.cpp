// Raster images: the host calls of each raster slot for 1-bit and 8-bit images, the palette
// shift and its clamped counts, placement under named children, one raster open at a time,
// the raster budget of a load, and what bad handles, hostile sizes, rows outside the image
// and host failures get.
#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>

#include "callback_fixture.h"

namespace {

using RasterTest = CallbackTest;

// The journal with the raster block's name written as "R".
Lines CallsNamingRaster(const std::string& raster) {
    Lines out;
    for (std::string line : HostCalls()) {
        for (std::size_t at = line.find(raster); at != std::string::npos;
             at = line.find(raster, at + 1))
            line.replace(at, raster.size(), "R");
        out.push_back(line);
    }
    return out;
}

std::string RasterName() {
    const auto made = vnhost::Calls("CreateInstance");
    return made.empty() ? std::string() : made.back().created;
}

DgnColor kColors[256];

void FillColors() {
    for (int i = 0; i < 256; ++i)
        kColors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 0};
}

LONG HostColor(int i) {
    return (i << 16) | ((255 - i) << 8) | 7;
}

struct ImageCase {
    const char* title;
    std::int32_t width, height;
    int bits, colors;
    LONG stride;
    Lines host;
};

TEST_F(RasterTest, ImageIsMadeFilledAndPlaced) {
    FillColors();
    const std::vector<ImageCase> cases = {
        {"1-bit, width 33",
         33,
         2,
         1,
         2,
         8,
         {"IClassFactory::CreateInstance() = S_OK -> R",
          "IVnRasterBlock::CreateRasterStorage(33, 2, 1, 0, 0, \"None\", 2, [0, 65287]) = S_OK",
          "IVnRasterBlock::AddScanline1(5, 0, 1, 8, bytes) = S_OK",
          "IVnRasterBlock::AddScanline1(5, 1, 1, 8, bytes) = S_OK",
          "IVnRasterBlock::PutAttribute(\"BlockDefState\", BOOL -1, 2) = S_OK",
          "IVnRasterBlock::PutAttribute(\"BlockName\", BSTR \"Image\", 2) = S_OK",
          "IVnBlockRefs::AddBlock(R) = S_OK",
          "IVnNode::AddChild(BSTR \"Raster 0\", R, 0, out) = S_OK",
          "IVnDescriptorNative::SetClipRect(0, (0, 0, 32, 1)) = S_OK",
          "IVnDescriptorNative::SetClipRect(1, (100, 400, 199, 500)) = S_OK",
          "IVnDescriptorNative::Scale(0, 1, -1, 1) = S_OK",
          "IVnDescriptorNative::Scale(0, 3.0303030303030303, 3.0303030303030303, 1) = S_OK",
          "IVnDescriptorNative::Translate(0, 100, 500, 0) = S_OK",
          "IVnDescriptorNative::PutAttribute(\"TransparentRaster\", BOOL -1, 2) = S_OK",
          "IVnRasterBlock::EndObject() = S_OK"}},
        {"8-bit, width 100",
         100,
         2,
         8,
         256,
         100,
         {"IClassFactory::CreateInstance() = S_OK -> R",
          "IVnRasterBlock::AddScanline1(5, 0, 1, 100, bytes) = S_OK",
          "IVnRasterBlock::AddScanline1(5, 1, 1, 100, bytes) = S_OK",
          "IVnRasterBlock::PutAttribute(\"BlockDefState\", BOOL -1, 2) = S_OK",
          "IVnRasterBlock::PutAttribute(\"BlockName\", BSTR \"Image\", 2) = S_OK",
          "IVnBlockRefs::AddBlock(R) = S_OK",
          "IVnNode::AddChild(BSTR \"Raster 0\", R, 0, out) = S_OK",
          "IVnDescriptorNative::SetClipRect(0, (0, 0, 99, 1)) = S_OK",
          "IVnDescriptorNative::SetClipRect(1, (100, 400, 199, 500)) = S_OK",
          "IVnDescriptorNative::Scale(0, 1, -1, 1) = S_OK",
          "IVnDescriptorNative::Scale(0, 1, 1, 1) = S_OK",
          "IVnDescriptorNative::Translate(0, 100, 500, 0) = S_OK",
          "IVnDescriptorNative::PutAttribute(\"TransparentRaster\", BOOL -1, 2) = S_OK",
          "IVnRasterBlock::EndObject() = S_OK"}},
        {"8-bit, width 10: stride 12", 10, 1, 8, 256, 12, {}},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.title);
        vnhost::ClearJournal();
        DgnHandle raster = 0;
        ASSERT_EQ(cb->CreateRasterBlock(&raster, c.width, c.height, c.bits), S_OK);
        const std::string name = RasterName();
        EXPECT_EQ(cb->SetRasterPalette(raster, c.colors, kColors), S_OK);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(c.stride), 0x5A);
        for (std::int32_t r = 0; r < c.height; ++r)
            EXPECT_EQ(cb->AddRasterRow(raster, r, row.data()), S_OK);

        // Entry 0 holds no design colour; design colour i stands at i + 1, so the last
        // design colour is not passed.
        std::string palette = "[0";
        for (int i = 1; i < c.colors; ++i)
            palette += ", " + std::to_string(HostColor(i - 1));
        const auto storage = vnhost::Calls("CreateRasterStorage");
        ASSERT_EQ(storage.size(), 1u);
        EXPECT_EQ(storage[0].args.back(), palette + "]");
        // Each row is read for the image's stride.
        const auto rows = vnhost::Calls("AddScanline1");
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.height));
        for (const auto& line : rows)
            EXPECT_EQ(line.args[3], std::to_string(c.stride));

        EXPECT_EQ(cb->PlaceRasterBlock(raster, 100, 500, 199, 400), S_OK);
        if (c.host.empty()) continue;
        Lines host = CallsNamingRaster(name);
        if (c.colors == 256) host.erase(host.begin() + 1); // the 256-entry storage line
        EXPECT_EQ(host, c.host);
        CParserCallbackProbe(*cb).SetNextRasterIndex(0);
    }
}

// Raster children are named in placing order, so that no number of rasters meets the
// vector blocks' numbered indexes (from 1000, the 2-D master at 2000).
TEST_F(RasterTest, RastersAreNamedChildrenInPlacingOrder) {
    DgnHandle vector = Begin("Cell");
    ASSERT_NE(vector, 0u);
    vnhost::ClearJournal();
    for (std::int32_t first : {0, 1000}) {
        CParserCallbackProbe(*cb).SetNextRasterIndex(first);
        for (int i = 0; i < 2; ++i) {
            DgnHandle raster = 0;
            ASSERT_EQ(cb->CreateRasterBlock(&raster, 8, 1, 8), S_OK);
            EXPECT_EQ(cb->PlaceRasterBlock(raster, 0, 10, 7, 0), S_OK);
        }
    }
    const auto added = vnhost::Calls("AddChild");
    ASSERT_EQ(added.size(), 4u);
    const char* const names[] = {"BSTR \"Raster 0\"", "BSTR \"Raster 1\"", "BSTR \"Raster 1000\"",
                                 "BSTR \"Raster 1001\""};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(added[i].args[0], names[i]);
    const auto refs = vnhost::Calls("AddBlock");
    ASSERT_EQ(refs.size(), 4u);
    EXPECT_EQ(refs[0].args[0], added[0].args[1]);
    EXPECT_EQ(refs[1].args[0], added[1].args[1]);
    EXPECT_EQ(vnhost::CountCalls("EndObject"), 4u);
    // The vector block at 1000 is still the node's child 1000.
    EXPECT_EQ(vnhost::Child(Node(), 1000), cb->Block2D(vector));
    EXPECT_EQ(vnhost::Children(Node()).size(), 5u);
}

// Corners far apart: the span is taken without overflowing 32 bits.
TEST_F(RasterTest, PlacementOverTheWholeCoordinateRange) {
    DgnHandle raster = 0;
    ASSERT_EQ(cb->CreateRasterBlock(&raster, 1024, 1, 8), S_OK);
    EXPECT_EQ(cb->PlaceRasterBlock(raster, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN), S_OK);
    const auto scales = vnhost::Calls("Scale");
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_EQ(scales[1].args[1], "4194304"); // 2^32 / 1024
}

// One raster is open at a time: a new one lets go of the one the reader dropped, whose
// handle then reaches nothing (its rows are never read with the later raster's stride).
TEST_F(RasterTest, ANewRasterLetsGoOfTheOneLeftOpen) {
    DgnHandle first = 0, second = 0;
    ASSERT_EQ(cb->CreateRasterBlock(&first, 33, 2, 1), S_OK);
    ASSERT_EQ(cb->SetRasterPalette(first, 2, kColors), S_OK);
    ASSERT_EQ(cb->CreateRasterBlock(&second, 1000, 2, 8), S_OK);
    EXPECT_EQ(vnhost::LiveObjects("RasterBlock"), 1);
    vnhost::ClearJournal();
    const std::uint8_t row[8] = {};
    EXPECT_EQ(cb->AddRasterRow(first, 1, row), E_FAIL);
    EXPECT_EQ(cb->PlaceRasterBlock(first, 0, 1, 1, 0), E_FAIL);
    EXPECT_EQ(HostCalls(), Lines{});
    // The open raster is the second, whose rows are read for its own stride.
    ASSERT_EQ(cb->SetRasterPalette(second, 2, kColors), S_OK);
    const std::vector<std::uint8_t> wide(1000, 0);
    EXPECT_EQ(cb->AddRasterRow(second, 0, wide.data()), S_OK);
    const auto rows = vnhost::Calls("AddScanline1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].args[3], "1000");

    // A raster whose last row never came is let go after the read.
    EXPECT_EQ(cb->ReleaseUnplacedRaster(), S_OK);
    EXPECT_EQ(cb->ReleaseUnplacedRaster(), S_FALSE);
    EXPECT_EQ(vnhost::LiveObjects("RasterBlock"), 0);
    EXPECT_EQ(cb->SetRasterPalette(second, 256, kColors), E_FAIL);
}

// The raster bytes of one load are bounded by what it makes, not by what it holds: a
// header without rows makes nothing, storage is made at an image's first row, and bytes
// made stay spent when the image is let go. Past the budget an image's rows and placement
// never reach the host, and each image left out is counted.
TEST_F(RasterTest, TheRasterBytesALoadMakesAreBounded) {
    constexpr std::uint64_t kImage = 64 * 1024; // 256 x 256 at 8 bits per pixel
    cb->Budget().SetLimit(3 * kImage);
    DgnHandle raster = 0;
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(cb->CreateRasterBlock(&raster, 256, 256, 8), S_OK); // each left open
        ASSERT_EQ(cb->SetRasterPalette(raster, 256, kColors), S_OK);
    }
    EXPECT_EQ(vnhost::CountCalls("CreateRasterStorage"), 0u);
    EXPECT_EQ(cb->Budget().Made(), 0u);

    // Made at the first row, once; let go unplaced, its bytes stay spent.
    const std::vector<std::uint8_t> row(256, 1);
    ASSERT_EQ(cb->CreateRasterBlock(&raster, 256, 256, 8), S_OK);
    ASSERT_EQ(cb->SetRasterPalette(raster, 256, kColors), S_OK);
    EXPECT_EQ(cb->AddRasterRow(raster, 5, row.data()), S_OK);
    EXPECT_EQ(cb->AddRasterRow(raster, 6, row.data()), S_OK);
    EXPECT_EQ(vnhost::CountCalls("CreateRasterStorage"), 1u);
    EXPECT_EQ(cb->ReleaseUnplacedRaster(), S_OK);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(cb->CreateRasterBlock(&raster, 256, 256, 8), S_OK);
        ASSERT_EQ(cb->SetRasterPalette(raster, 256, kColors), S_OK);
        EXPECT_EQ(cb->AddRasterRow(raster, 255, row.data()), S_OK);
        EXPECT_EQ(cb->PlaceRasterBlock(raster, 0, 1, 1, 0), S_OK);
    }
    EXPECT_EQ(cb->Budget().Made(), 3 * kImage);
    EXPECT_EQ(cb->Budget().RastersLeftOut(), 0u);

    // The budget is spent: the next image is neither made nor placed.
    ASSERT_EQ(cb->CreateRasterBlock(&raster, 256, 256, 8), S_OK);
    ASSERT_EQ(cb->SetRasterPalette(raster, 256, kColors), S_OK);
    vnhost::ClearJournal();
    EXPECT_EQ(cb->AddRasterRow(raster, 0, row.data()), E_OUTOFMEMORY);
    EXPECT_EQ(cb->AddRasterRow(raster, 255, row.data()), E_OUTOFMEMORY);
    EXPECT_EQ(cb->PlaceRasterBlock(raster, 0, 1, 1, 0), E_OUTOFMEMORY);
    EXPECT_EQ(HostCalls(), Lines{});
    EXPECT_EQ(cb->Budget().RastersLeftOut(), 1u);
    EXPECT_EQ(vnhost::LiveObjects("RasterBlock"), 2); // the two placed
    // One larger than the whole budget is refused at once, and counted.
    EXPECT_EQ(cb->CreateRasterBlock(&raster, 256, 3 * 256 + 1, 8), E_OUTOFMEMORY);
    EXPECT_EQ(HostCalls(), Lines{});
    EXPECT_EQ(cb->Budget().RastersLeftOut(), 2u);
    // A header without rows still costs nothing.
    ASSERT_EQ(cb->CreateRasterBlock(&raster, 256, 256, 8), S_OK);
    EXPECT_EQ(cb->ReleaseUnplacedRaster(), S_OK);
    EXPECT_EQ(cb->Budget().RastersLeftOut(), 2u);
}

// The budget grows with the bytes read of the design, from its floor.
TEST_F(RasterTest, TheBudgetGrowsWithTheDesignRead) {
    RasterBudget budget;
    EXPECT_EQ(budget.Limit(), RasterBudget::kFloor);
    budget.Grow(RasterBudget::kFloor / RasterBudget::kPerDesignByte - 1);
    EXPECT_EQ(budget.Limit(), RasterBudget::kFloor);
    budget.Grow(std::uint64_t{1} << 30);
    EXPECT_EQ(budget.Limit(), (std::uint64_t{1} << 30) * RasterBudget::kPerDesignByte);
    budget.Grow(1); // never shrinks
    EXPECT_EQ(budget.Limit(), (std::uint64_t{1} << 30) * RasterBudget::kPerDesignByte);
    EXPECT_TRUE(budget.Take(budget.Limit()));
    EXPECT_FALSE(budget.Take(1));
    EXPECT_TRUE(budget.UsedUp());
}

using RasterSlot = std::function<HRESULT(CParserCallback&, DgnHandle)>;

const std::uint8_t kRow[16] = {};

const std::vector<std::pair<const char*, RasterSlot>> kRasterSlots = {
    {"palette", [](CParserCallback& c, DgnHandle r) { return c.SetRasterPalette(r, 2, kColors); }},
    {"row", [](CParserCallback& c, DgnHandle r) { return c.AddRasterRow(r, 0, kRow); }},
    {"place", [](CParserCallback& c, DgnHandle r) { return c.PlaceRasterBlock(r, 0, 1, 1, 0); }},
};

TEST_F(RasterTest, BadHandlesFailWithoutAHostCall) {
    DgnHandle block = Begin();
    DgnHandle placed = 0, open = 0;
    ASSERT_EQ(cb->CreateRasterBlock(&placed, 4, 1, 8), S_OK);
    ASSERT_EQ(cb->PlaceRasterBlock(placed, 0, 1, 1, 0), S_OK);
    ASSERT_EQ(cb->CreateRasterBlock(&open, 4, 1, 8), S_OK);
    const std::pair<const char*, DgnHandle> handles[] = {
        {"0", 0},
        {"never issued", open + 1},
        {"a block's", block},
        {"placed", placed},
        {"slot bits of a raster, kind of a block", (open & 0x0FFFFFFFu) | 0x20000000u},
    };
    for (const auto& [what, handle] : handles)
        for (const auto& [slot, call] : kRasterSlots) {
            SCOPED_TRACE(std::string(what) + " handle, " + slot);
            vnhost::ClearJournal();
            EXPECT_EQ(call(*cb, handle), E_FAIL);
            EXPECT_EQ(HostCalls(), Lines{});
        }
}

struct SizeCase {
    std::int32_t width, height;
    int bits;
    HRESULT result;
};

TEST_F(RasterTest, HostileSizesAreRefusedBeforeAnythingIsMade) {
    const SizeCase cases[] = {
        {0, 1, 8, E_INVALIDARG},          {-1, 1, 8, E_INVALIDARG},
        {1, 0, 1, E_INVALIDARG},          {1, INT32_MIN, 1, E_INVALIDARG},
        {1, 1, 0, E_INVALIDARG},          {1, 1, 4, E_INVALIDARG},
        {1, 1, 24, E_INVALIDARG},         {1, 1, -8, E_INVALIDARG},
        {INT32_MAX, 1, 8, E_OUTOFMEMORY}, {INT32_MAX, INT32_MAX, 1, E_OUTOFMEMORY},
        {1, INT32_MAX, 8, E_OUTOFMEMORY}, {65536, 65536, 8, E_OUTOFMEMORY},
        {4096, 65537, 8, E_OUTOFMEMORY}, // one row above the load's budget
        {4096, 65536, 8, S_OK},          // exactly the budget: nothing made until a row
        {32768, 16384, 1, S_OK},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " +
                     std::to_string(c.bits));
        vnhost::ClearJournal();
        DgnHandle raster = 0xBADu;
        EXPECT_EQ(cb->CreateRasterBlock(&raster, c.width, c.height, c.bits), c.result);
        if (c.result == S_OK) {
            EXPECT_NE(raster, 0xBADu);
            continue;
        }
        EXPECT_EQ(raster, 0xBADu);
        EXPECT_EQ(HostCalls(), Lines{});
    }
    EXPECT_EQ(cb->CreateRasterBlock(nullptr, 1, 1, 8), E_POINTER);
    EXPECT_EQ(vnhost::CountCalls("CreateRasterStorage"), 0u);
}

TEST_F(RasterTest, RowsOutsideTheImageAndBadPalettesAreRefused) {
    DgnHandle raster = 0;
    ASSERT_EQ(cb->CreateRasterBlock(&raster, 16, 3, 8), S_OK);
    vnhost::ClearJournal();
    const std::pair<std::int32_t, HRESULT> rows[] = {{-1, E_INVALIDARG},
                                                     {3, E_INVALIDARG},
                                                     {INT32_MAX, E_INVALIDARG},
                                                     {INT32_MIN, E_INVALIDARG}};
    for (const auto& [row, hr] : rows) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cb->AddRasterRow(raster, row, kRow), hr);
    }
    EXPECT_EQ(cb->AddRasterRow(raster, 0, nullptr), E_POINTER);
    EXPECT_EQ(cb->SetRasterPalette(raster, 256, nullptr), E_POINTER);
    EXPECT_EQ(HostCalls(), Lines{});
}

// Palette counts are clamped to 2-256; no more colours are read than were given, and every
// host entry is written (black where the design gives no colour).
TEST_F(RasterTest, PaletteCountsAreClampedAndEveryEntryWritten) {
    FillColors();
    const struct {
        int count;
        LONG colors;
        int read; // design colours taken
    } cases[] = {{INT_MIN, 2, 0}, {-1, 2, 0},   {0, 2, 0},       {1, 2, 1},
                 {3, 3, 2},       {16, 16, 15}, {257, 256, 255}, {INT_MAX, 256, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        DgnHandle raster = 0;
        ASSERT_EQ(cb->CreateRasterBlock(&raster, 4, 1, 8), S_OK);
        vnhost::ClearJournal();
        // Exactly the colours the count allows (at least one, so that the array is not
        // null), so that reading one more would be caught.
        std::vector<DgnColor> given(kColors, kColors + std::clamp(c.count, 1, 256));
        EXPECT_EQ(cb->SetRasterPalette(raster, c.count, given.data()), S_OK);
        EXPECT_EQ(vnhost::CountCalls("CreateRasterStorage"), 0u); // made at the first row
        EXPECT_EQ(cb->AddRasterRow(raster, 0, kRow), S_OK);
        const auto storage = vnhost::Calls("CreateRasterStorage");
        ASSERT_EQ(storage.size(), 1u);
        EXPECT_EQ(storage[0].args[6], std::to_string(c.colors));
        std::string palette = "[0";
        for (int i = 1; i < c.colors; ++i)
            palette += ", " + std::to_string(i <= c.read ? HostColor(i - 1) : 0);
        EXPECT_EQ(storage[0].args.back(), palette + "]");
    }
}

TEST_F(RasterTest, HostFailuresArePassedOn) {
    vnhost::FailCreate("KavEngine.VnRasterBlock", E_OUTOFMEMORY);
    DgnHandle raster = 0xBADu;
    EXPECT_EQ(cb->CreateRasterBlock(&raster, 8, 2, 8), E_OUTOFMEMORY);
    EXPECT_EQ(raster, 0xBADu);

    // Storage the host refuses at the first row is not asked for again at every row, and
    // gives its bytes back to the budget.
    ASSERT_EQ(cb->CreateRasterBlock(&raster, 8, 2, 8), S_OK);
    EXPECT_EQ(cb->SetRasterPalette(raster, 256, kColors), S_OK);
    vnhost::FailCall("CreateRasterStorage", E_OUTOFMEMORY);
    EXPECT_EQ(cb->AddRasterRow(raster, 0, kRow), E_OUTOFMEMORY);
    EXPECT_EQ(cb->AddRasterRow(raster, 1, kRow), E_FAIL);
    EXPECT_EQ(vnhost::CountCalls("CreateRasterStorage"), 1u);
    EXPECT_EQ(cb->Budget().Made(), 0u);

    ASSERT_EQ(cb->CreateRasterBlock(&raster, 8, 2, 8), S_OK);
    EXPECT_EQ(cb->SetRasterPalette(raster, 256, kColors), S_OK);
    vnhost::FailCall("AddScanline1", E_ACCESSDENIED);
    EXPECT_EQ(cb->AddRasterRow(raster, 0, kRow), E_ACCESSDENIED);
    EXPECT_EQ(cb->AddRasterRow(raster, 1, kRow), S_OK);
    // Without colours there is no storage, and the row is refused.
    ASSERT_EQ(cb->CreateRasterBlock(&raster, 8, 2, 8), S_OK);
    vnhost::ClearJournal();
    EXPECT_EQ(cb->AddRasterRow(raster, 0, kRow), E_FAIL);
    EXPECT_EQ(HostCalls(), Lines{});
}

// A failed host call of the placement is answered; the block is still ended and let go.
// Without a placement descriptor nothing is placed on one.
TEST_F(RasterTest, PlacementAnswersAFailedHostCall) {
    for (const char* failing : {"AddChild", "PutAttribute", "AddBlock", "SetClipRect", "Scale",
                                "Translate", "EndObject"}) {
        SCOPED_TRACE(failing);
        DgnHandle raster = 0;
        ASSERT_EQ(cb->CreateRasterBlock(&raster, 8, 2, 8), S_OK);
        vnhost::ClearJournal();
        vnhost::FailCall(failing, E_ACCESSDENIED, 0, -1);
        EXPECT_EQ(cb->PlaceRasterBlock(raster, 0, 1, 1, 0), E_ACCESSDENIED);
        vnhost::ClearFaults();
        EXPECT_EQ(vnhost::CountCalls("EndObject"), 1u);
        EXPECT_EQ(vnhost::CountCalls("SetClipRect"), std::string(failing) == "AddChild" ? 0u : 2u);
        EXPECT_EQ(cb->PlaceRasterBlock(raster, 0, 1, 1, 0), E_FAIL); // closed
    }
    // No node to place it in.
    DgnHandle raster = 0;
    Remake(LoadSettings{});
    ASSERT_EQ(cb->CreateRasterBlock(&raster, 8, 2, 8), S_OK);
    vnhost::ClearJournal();
    EXPECT_EQ(cb->PlaceRasterBlock(raster, 0, 1, 1, 0), E_FAIL);
    EXPECT_EQ(vnhost::CountCalls("AddChild"), 0u);
}

// Rasters whose placement never comes are let go with the callback (the fixture's leak
// check runs after it is gone).
TEST_F(RasterTest, UnplacedRastersAreReleasedWithTheCallback) {
    DgnHandle first = 0, second = 0;
    ASSERT_EQ(cb->CreateRasterBlock(&first, 33, 2, 1), S_OK);
    ASSERT_EQ(cb->SetRasterPalette(first, 2, kColors), S_OK);
    ASSERT_EQ(cb->AddRasterRow(first, 0, kRow), S_OK);
    ASSERT_EQ(cb->CreateRasterBlock(&second, 8, 8, 8), S_OK);
    cb.reset();
    defaultNode.Release();
    document.Release();
    EXPECT_EQ(vnhost::Leaks(), "");
}

} // namespace
