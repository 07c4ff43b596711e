// The host's images: PNG files written and read back through libpng, and the host's own
// image filter opening them as documents with their raster block, crop and rotation.
#include <fstream>

#include "../kit/temp_dir.h"
#include "host_fixture.h"

namespace {

using Image = vnhost::RasterImage;

// A width x height image of `bits` per pixel, each byte of a row (stride padded to 4) set
// from its position.
Image Pattern(LONG width, LONG height, LONG bits, std::vector<LONG> palette) {
    Image image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bits;
    // Rows are padded to whole 32-bit words: 10 pixels of 8 bits are 80 bits, (80 + 31) / 32 = 3
    // words, so the stride is 12 bytes.
    image.stride = (bits * width + 31) / 32 * 4;
    image.palette = std::move(palette);
    image.pixels.assign(static_cast<std::size_t>(image.stride * height), 0);
    // Counts the bytes of a row that hold pixels, a partly filled last one included: 13 pixels of
    // 1 bit use 2 bytes of a 4-byte stride. The padding after them keeps the zeros from assign.
    const LONG used = (bits * width + 7) / 8;
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < used; ++x)
            image.pixels[static_cast<std::size_t>(y * image.stride + x)] =
                static_cast<BYTE>(bits == 1 ? 0xA5 ^ y : (x * 7 + y * 3) % 251);
    // For 13 pixels the last byte holds 5, so the mask 0xFF << 3 keeps its top five bits. A width
    // divisible by 8 must skip this: the shift would be 8 and the cast mask 0, wiping eight real
    // pixels.
    if (bits == 1 && width % 8) // the bits past the last pixel are not kept
        for (LONG y = 0; y < height; ++y)
            image.pixels[static_cast<std::size_t>(y * image.stride + used - 1)] &=
                static_cast<BYTE>(0xFF << (8 - width % 8));
    image.rowWritten.assign(static_cast<std::size_t>(height), true);
    return image;
}

// The colour of pixel (x, y), 0xRRGGBB: through the palette (black past its end) for an
// indexed image.
LONG ColorAt(const Image& i, LONG x, LONG y) {
    const BYTE* row = i.pixels.data() + y * i.stride;
    if (i.bitsPerPixel == 24) return (row[3 * x] << 16) | (row[3 * x + 1] << 8) | row[3 * x + 2];
    const LONG perByte = 8 / i.bitsPerPixel;
    // The leftmost pixel sits in the highest bits of its byte. With 2 bits per pixel, x = 5 is the
    // second pixel of byte 1: the shift is 8 - 2 * 2 = 4.
    const LONG shift = 8 - i.bitsPerPixel * (x % perByte + 1);
    const LONG index = (row[x / perByte] >> shift) & ((1 << i.bitsPerPixel) - 1);
    return static_cast<std::size_t>(index) < i.palette.size() ? i.palette[index] : 0;
}

// The decoder hands back 24-bit pixels for each of these depths, so the two images are compared by
// colour through ColorAt, not byte by byte.
TEST(Png, ImagesComeBackInTheirColours) {
    std::vector<LONG> many(256);
    // Red equals the index, so the 256 colours differ and a wrong index changes the result; entry
    // 10 is 0x0AF505. The 4-bit case gets this whole table too, though its indexes end at 15.
    for (LONG i = 0; i < 256; ++i)
        many[static_cast<std::size_t>(i)] = (i << 16) | ((255 - i) << 8) | (i / 2);
    struct Case {
        const char* name;
        Image written;
    } const cases[] = {
        {"8 bits with a palette of 3 (indexes past it are black)",
         Pattern(10, 3, 8, {0x000000, 0xFF0000, 0x00FF00})},
        {"8 bits with 256 colours", Pattern(10, 3, 8, many)},
        {"24 bits", Pattern(5, 2, 24, {})},
        {"4 bits", Pattern(7, 2, 4, many)},
        {"2 bits", Pattern(9, 2, 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0})},
        {"1 bit", Pattern(13, 2, 1, {0x000000, 0xFFFFFF})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> file;
        ASSERT_TRUE(vnhost::EncodePng(c.written, {{"InitialRotation", "45"}}, &file));
        ASSERT_GT(file.size(), 8u);
        EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 4), "PNG");
        Image back;
        vnhost::PngText text;
        ASSERT_TRUE(vnhost::DecodePng(file.data(), file.size(), &back, &text));
        EXPECT_EQ(text, (vnhost::PngText{{"InitialRotation", "45"}}));
        EXPECT_EQ(back.width, c.written.width);
        EXPECT_EQ(back.height, c.written.height);
        EXPECT_EQ(back.bitsPerPixel, 24);
        EXPECT_EQ(back.stride, (24 * back.width + 31) / 32 * 4);
        for (LONG y = 0; y < back.height; ++y)
            for (LONG x = 0; x < back.width; ++x)
                ASSERT_EQ(ColorAt(back, x, y), ColorAt(c.written, x, y)) << x << ", " << y;
    }
}

// Entry 0 of an indexed image may be clear; a colour image has no such entry.
TEST(Png, EntryZeroIsClearOnlyWhenAsked) {
    for (bool clear : {false, true}) {
        std::vector<unsigned char> file;
        ASSERT_TRUE(vnhost::EncodePng(Pattern(4, 4, 8, {0, 0xFF}), {}, &file, clear));
        // tRNS is the PNG chunk for transparency. Chunk names stand uncompressed in the file, so a
        // search of the raw bytes finds it.
        EXPECT_EQ(std::string(file.begin(), file.end()).find("tRNS") != std::string::npos, clear);
    }
    std::vector<unsigned char> file;
    // Asking for a clear entry on a 24-bit image is no error: the call succeeds and leaves the
    // chunk out.
    ASSERT_TRUE(vnhost::EncodePng(Pattern(4, 4, 24, {}), {}, &file, true));
    EXPECT_EQ(std::string(file.begin(), file.end()).find("tRNS"), std::string::npos);
}

TEST(Png, WhatIsNotAnImageOrAPngFileIsRefused) {
    Image odd = Pattern(4, 4, 8, {});
    odd.bitsPerPixel = 16;
    std::vector<unsigned char> file;
    EXPECT_FALSE(vnhost::EncodePng(odd, {}, &file));
    // Four rows of stride 4 need 16 bytes. With 8 the buffer ends after two rows, and the encoder
    // has to refuse instead of reading on.
    Image shortPixels = Pattern(4, 4, 8, {});
    shortPixels.pixels.resize(8);
    EXPECT_FALSE(vnhost::EncodePng(shortPixels, {}, &file));

    ASSERT_TRUE(vnhost::EncodePng(Pattern(40, 40, 24, {}), {}, &file));
    Image back;
    vnhost::PngText text;
    // The cuts leave nothing, the bare 8-byte signature, a file that ends 7 bytes past the header
    // chunk, and one that lacks the 12-byte end chunk and the byte before it.
    for (std::size_t cut : {std::size_t{0}, std::size_t{8}, std::size_t{40}, file.size() - 13}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(vnhost::DecodePng(file.data(), cut, &back, &text));
    }
    const char garbage[] = "not a picture at all";
    EXPECT_FALSE(vnhost::DecodePng(garbage, sizeof garbage, &back, &text));
}

class ImageFilterTest : public HostTest {
protected:
    void SetUp() override {
        // The base SetUp empties the registry, so the filter has to be registered after it.
        HostTest::SetUp();
        ASSERT_EQ(vnhost::RegisterImageFilter(), S_OK);
    }
    void TearDown() override {
        for (const std::string& f : made_)
            std::remove(f.c_str());
        HostTest::TearDown();
    }
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = dgntest::ProcessTempDir() + name;
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before a test opens it. A second write under the same name replaces the contents.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        made_.push_back(path);
        return path;
    }
    std::vector<std::string> made_;
};

TEST_F(ImageFilterTest, APngOpensAsADocumentWithItsRasterBlock) {
    // A rotation that is not a number leaves the attribute off and does not stop the document from
    // opening.
    struct Case {
        const char* name;
        vnhost::PngText text;
        bool rotated;
        double rotation;
    } const cases[] = {
        {"no rotation", {}, false, 0},
        {"rotation 90", {{"InitialRotation", "90"}}, true, 90},
        {"rotation 45.5", {{"Title", "site"}, {"InitialRotation", "45.5"}}, true, 45.5},
        {"not a number", {{"InitialRotation", "ninety"}}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = Pattern(6, 4, 8, {0x102030, 0x405060});
        std::vector<unsigned char> file;
        ASSERT_TRUE(vnhost::EncodePng(image, c.text, &file));
        const std::string path = Write("picture.PNG", file);

        CComPtr<IVnDocument> doc;
        ASSERT_EQ(doc.CoCreateInstance(u"KavEngine.VnDocument"), S_OK);
        ASSERT_EQ(doc->Open(CComVariant(path.c_str()), nullptr), S_OK);
        CComPtr<IDispatch> contents, node, again, block;
        ASSERT_EQ(doc->GetChild(CComVariant(u"Contents"), nullptr, nullptr, &contents), S_OK);
        CComQIPtr<IVnContents> c2(contents);
        ASSERT_EQ(c2->GetNode(CComVariant(false), VARIANT_TRUE, &node), S_OK);
        ASSERT_EQ(c2->GetNode(CComVariant(false), VARIANT_TRUE, &again), S_OK);
        EXPECT_EQ(node.p, again.p);
        ASSERT_EQ(CComQIPtr<IVnNode>(node)->GetChild(CComVariant(0), nullptr, nullptr, &block),
                  S_OK);
        ASSERT_TRUE(CComQIPtr<IVnRasterBlock>(block));

        CComVariant value;
        // The crop limits are the last pixel's position, not the size: 6 x 4 pixels give 5.0 and
        // 3.0.
        ASSERT_TRUE(vnhost::Attribute(block, u"CropMaxX", &value));
        EXPECT_EQ(value.vt, VT_R8);
        EXPECT_EQ(value.dblVal, 5.0);
        ASSERT_TRUE(vnhost::Attribute(block, u"CropMaxY", &value));
        EXPECT_EQ(value.dblVal, 3.0);
        // When the attribute is absent, value may still hold the crop figure read before, so its
        // contents are checked only for the rotated cases.
        EXPECT_EQ(vnhost::Attribute(node, u"InitialRotation", &value), c.rotated);
        if (c.rotated) {
            EXPECT_EQ(value.vt, VT_R8);
            EXPECT_EQ(value.dblVal, c.rotation);
        }
        Image stored;
        ASSERT_TRUE(vnhost::RasterStorage(block, &stored));
        EXPECT_EQ(stored.bitsPerPixel, 24);
        for (LONG y = 0; y < 4; ++y)
            for (LONG x = 0; x < 6; ++x)
                ASSERT_EQ(ColorAt(stored, x, y), ColorAt(image, x, y)) << x << ", " << y;
        EXPECT_EQ(doc->Close(), S_OK);
    }
}

TEST_F(ImageFilterTest, AFileThatIsNoPngIsNotOpened) {
    const std::string path = Write("broken.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'});
    CComPtr<IVnDocument> doc;
    ASSERT_EQ(doc.CoCreateInstance(u"KavEngine.VnDocument"), S_OK);
    // The result is E_FAIL, not the REGDB_E_CLASSNOTREG of an extension without a filter: .png has
    // one, and it is the contents that fail.
    EXPECT_EQ(doc->Open(CComVariant(path.c_str()), nullptr), E_FAIL);
    CComPtr<IDispatch> contents;
    // S_FALSE means no such child: the failed Open has left no contents behind.
    EXPECT_EQ(doc->GetChild(CComVariant(u"Contents"), nullptr, nullptr, &contents), S_FALSE);
}

} // namespace
