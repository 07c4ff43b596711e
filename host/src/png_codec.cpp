// PNG files of raster images, through libpng. libpng reports errors by a long jump back to
// the function that set it up, so the functions that hold its jump buffer keep no object
// with a destructor of their own: everything they fill lives with their caller.
#include <png.h>

#include <algorithm>
#include <cstring>

#include "host/engine.h"

namespace vnhost {
namespace {

// Converts between PNG bytes held in memory and RasterImage, carrying the text entries along.
// DecodePng and EncodePng check arguments, own all buffers, and create and destroy the libpng
// structs; between those steps DecodeInto and EncodeFrom set the jump target and make the libpng
// calls in the order the format needs. ReadBytes and WriteBytes reach the source or the growing
// output through libpng's io pointer. Results collect in locals and move to the caller's objects
// only on success, so a call that returns false leaves those objects as they were.
constexpr png_uint_32 kMaxSide = 65535;
constexpr std::size_t kMaxPixelBytes = std::size_t{256} << 20;

// A cursor over borrowed bytes. pos never passes size, because ReadBytes checks before it
// advances.
struct MemoryReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Comparing with the bytes left avoids a sum that could wrap: with size 100 and pos 90, asking
    // for 20 fails since 20 > 10. png_error does not return, so the copy below is skipped.
    if (n > reader->size - reader->pos) png_error(png, "the file ends early");
    std::memcpy(out, reader->data + reader->pos, n);
    reader->pos += n;
}

void WriteBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    // The failure is carried out of the handler in a flag, because png_error leaves by a long jump
    // and must not do so while an exception is still being handled.
    bool failed = false;
    try {
        out->insert(out->end(), data, data + n);
    } catch (...) {
        failed = true;
    }
    if (failed) png_error(png, "out of memory");
}

// The output is a vector, so there is nothing to flush. Passing a null function instead would
// select libpng's default, which expects a FILE.
void FlushNothing(png_structp) {}

// Errors end the call through the jump buffer; warnings are dropped.
void Fail(png_structp png, png_const_charp) {
    // The 1 is what setjmp then returns, which sends DecodeInto or EncodeFrom to its false return.
    // A libpng error handler must not return.
    png_longjmp(png, 1);
}
void Ignore(png_structp, png_const_charp) {}

// Copies the chunks into strings, since libpng owns the originals and frees them with its structs.
// Repeated keys stay separate entries, in libpng's order.
void KeepText(png_structp png, png_infop info, PngText* text) {
    png_textp chunks = nullptr;
    int count = 0;
    png_get_text(png, info, &chunks, &count);
    for (int i = 0; i < count; ++i)
        text->emplace_back(
            chunks[i].key ? chunks[i].key : "",
            std::string(chunks[i].text ? chunks[i].text : "", chunks[i].text_length));
}

bool DecodeInto(png_structp png, png_infop info, MemoryReader* reader, RasterImage* image,
                std::vector<png_bytep>* rows, PngText* text) {
    // Must come before the libpng calls below: their errors land here, and the caller then
    // discards whatever was partly filled.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, ReadBytes);
    // Larger sides are refused while the header is read, before any pixel memory is requested.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Every image as 8-bit R, G, B: palettes and grey expanded, 16 bits and alpha dropped.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // The row size is valid only after this call, since the conversions change it: ten 8-bit
    // palette pixels take 10 bytes in the file but 30 here.
    png_read_update_info(png, info);

    // Rows are padded to 4 bytes: width 5 needs 15 bytes, and (120 + 31) / 32 * 4 gives 16.
    const std::size_t stride = (std::size_t{24} * width + 31) / 32 * 4;
    // The first test keeps libpng from writing past a row's slot. The second divides so the total
    // cannot overflow: width 65535 gives stride 196608, which allows 1365 rows. libpng has already
    // refused a zero height.
    if (png_get_rowbytes(png, info) > stride || stride > kMaxPixelBytes / height) return false;
    image->width = static_cast<LONG>(width);
    image->height = static_cast<LONG>(height);
    image->bitsPerPixel = 24;
    image->stride = static_cast<LONG>(stride);
    image->palette.clear();
    image->pixels.assign(stride * height, 0);
    image->rowWritten.assign(height, true);
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        (*rows)[y] = image->pixels.data() + y * stride;
    png_read_image(png, rows->data());
    // Reads the chunks behind the pixels, so KeepText must follow it to find text stored there.
    png_read_end(png, info);
    KeepText(png, info, text);
    return true;
}

bool EncodeFrom(png_structp png, png_infop info, const RasterImage& image, const png_color* palette,
                int colors, bool clearZero, std::vector<png_bytep>* rows,
                std::vector<png_text>* chunks, std::vector<unsigned char>* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, WriteBytes, FlushNothing);
    const auto width = static_cast<png_uint_32>(image.width);
    const auto height = static_cast<png_uint_32>(image.height);
    // PNG depth counts bits per channel, so 24 bits per pixel is written as depth 8 in RGB;
    // palette images use their own depth.
    if (image.bitsPerPixel == 24) {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    } else {
        png_set_IHDR(png, info, width, height, image.bitsPerPixel, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, palette, colors);
        const png_byte clear = 0;
        // One alpha value covers index 0 alone; the indices after it stay opaque. Images of 24
        // bits ignore clearZero.
        if (clearZero) png_set_tRNS(png, info, &clear, 1, nullptr);
    }
    if (!chunks->empty()) png_set_text(png, info, chunks->data(), static_cast<int>(chunks->size()));
    png_write_info(png, info);
    png_write_image(png, rows->data());
    png_write_end(png, info);
    return true;
}

} // namespace

bool DecodePng(const void* data, std::size_t size, RasterImage* image, PngText* text) {
    if (data == nullptr || image == nullptr || text == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{static_cast<const unsigned char*>(data), size, 0};
    std::vector<png_bytep> rows;
    RasterImage decoded;
    PngText found;
    const bool ok = info != nullptr && DecodeInto(png, info, &reader, &decoded, &rows, &found);
    // Runs after success and failure alike. The text found survives because it was copied.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) return false;
    *image = std::move(decoded);
    *text = std::move(found);
    return true;
}

bool EncodePng(const RasterImage& image, const PngText& text, std::vector<unsigned char>* out,
               bool clearZero) {
    const LONG bits = image.bitsPerPixel;
    // Depths 16 and 32 are refused. The stride need only hold the pixels, without padding: 10
    // pixels at 1 bit need (10 + 7) / 8 = 2 bytes.
    if (out == nullptr || (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 24) ||
        image.width <= 0 || image.height <= 0 ||
        image.stride < (static_cast<long long>(bits) * image.width + 7) / 8 ||
        image.pixels.size() <
            static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height))
        return false;
    // Every index the depth can hold gets an entry, so that no pixel falls outside the
    // palette; entries the image's palette lacks are black.
    png_color palette[256] = {};
    // Depth 4 gives 16 entries; a longer image palette is cut to that.
    const std::size_t colors = bits == 24 ? 0 : std::size_t{1} << bits;
    for (std::size_t i = 0; i < colors && i < image.palette.size(); ++i) {
        // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8000 becomes 255, 128,
        // 0.
        const auto c = static_cast<std::uint32_t>(image.palette[i]);
        palette[i] = png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                               static_cast<png_byte>(c)};
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] =
            const_cast<png_bytep>(image.pixels.data()) + y * static_cast<std::size_t>(image.stride);
    std::vector<png_text> chunks(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        chunks[i] = png_text{};
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        // The chunks borrow the strings of text, which must stay unchanged until EncodeFrom
        // returns.
        chunks[i].key = const_cast<png_charp>(text[i].first.c_str());
        chunks[i].text = const_cast<png_charp>(text[i].second.c_str());
        chunks[i].text_length = text[i].second.size();
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<unsigned char> written;
    const bool ok =
        info != nullptr && EncodeFrom(png, info, image, palette, static_cast<int>(colors),
                                      clearZero, &rows, &chunks, &written);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) return false;
    *out = std::move(written);
    return true;
}

} // namespace vnhost
