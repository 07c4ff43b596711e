// The default bodies of the callback class: opening a file and the four raster operations
// fail, the path resolvers take the path as given, everything else succeeds doing nothing;
// and a whole read through a callback that overrides only the file slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dgn/dgn_api.h"
#include "dgn_builder.h"

namespace {

struct DefaultsOnly : CParserCallbackClass {};

TEST(CallbackDefaults, FilesAndRastersFailResolversTakeThePathAsGiven) {
    DefaultsOnly cb;
    DgnHandle handle = 77;
    EXPECT_EQ(cb.OpenFile("a.dgn", &handle, DGN_FILE_BUFFERED), E_FAIL);
    EXPECT_EQ(handle, 77u);
    EXPECT_EQ(cb.CreateRasterBlock(&handle, 8, 8, 8), E_FAIL);
    EXPECT_EQ(handle, 77u);
    const DgnColor palette[2] = {};
    const std::uint8_t row[8] = {};
    EXPECT_EQ(cb.SetRasterPalette(1, 2, palette), E_FAIL);
    EXPECT_EQ(cb.AddRasterRow(1, 0, row), E_FAIL);
    EXPECT_EQ(cb.PlaceRasterBlock(1, 0, 0, 8, 8), E_FAIL);

    char out[DGN_MAX_PATH] = "untouched";
    EXPECT_EQ(cb.ResolveFontPath("FONT.RSC", out), DGN_PATH_USE_INPUT);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(cb.ResolveReferencePath("ref.dgn", out), DGN_PATH_USE_INPUT);
    EXPECT_STREQ(out, "untouched");

    std::uint8_t bytes[4] = {};
    EXPECT_EQ(cb.ReadFile(1, bytes, 4), 0u);
    EXPECT_EQ(cb.GetFileSize(1), 0u);
    EXPECT_EQ(cb.SeekFile(1, 10, DGN_SEEK_SET), 0u);
    EXPECT_EQ(cb.TellFile(1), 0u);
    EXPECT_EQ(cb.Progress(50), 0);
    EXPECT_EQ(cb.BeginBlock(&handle, 1, "Master", nullptr), S_OK);
    EXPECT_EQ(cb.DrawLine(0, 0, 0, 1, 1), S_OK);
    EXPECT_EQ(cb.BeginText(0, "A", 0.0, 10, 0), S_OK);
    EXPECT_EQ(cb.AddTagValue(0, "tag", "value"), S_OK);
}

// Serves one design from memory; every other slot keeps its default body.
struct FilesOnly : CParserCallbackClass {
    explicit FilesOnly(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
    std::uint32_t ReadFile(DgnHandle, void* buffer, std::uint32_t n) override {
        const std::size_t got = std::min<std::size_t>(n, bytes.size() - pos);
        std::memcpy(buffer, bytes.data() + pos, got);
        pos += got;
        return static_cast<std::uint32_t>(got);
    }
    std::uint32_t GetFileSize(DgnHandle) override {
        return static_cast<std::uint32_t>(bytes.size());
    }
    std::uint32_t TellFile(DgnHandle) override { return static_cast<std::uint32_t>(pos); }
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
};

TEST(CallbackDefaults, AWholeReadThroughTheDefaults) {
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    for (int i = 0; i < 300; ++i) // progress is reported, and the default never stops
        d.Add(dgntest::Line2D({0, 0}, {i, i}).Level(1));
    d.Add(dgntest::Text2D({0, 0}, "AB"));
    FilesOnly cb(d.ToBytes());
    std::uint32_t parser = 0;
    ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    EXPECT_EQ(DgnOpenDesign(parser, 1), 0);
    cb.pos = 0;
    EXPECT_EQ(DgnReadDesign(parser, 1, nullptr), S_OK);
    EXPECT_EQ(cb.pos, cb.bytes.size()); // read to the end word
    EXPECT_EQ(DgnDestroyParser(parser), S_OK);
}

} // namespace
