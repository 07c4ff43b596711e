/*
 * Turns a palette image into PNG bytes held in a string, and bytes into base64 text. EncodePng
 * checks the depth and the buffer size, builds the palette and row pointers, and hands them to
 * Write, which makes the libpng calls. The output returns through AppendToString into the caller's
 * string. Failure has two routes, a longjmp that lands in Write and the flag in Sink, and success
 * needs both to be clear.
 */
#include "raster_png.h"

#include <png.h>

#include <vector>

namespace dgnhost {
namespace {

struct Sink {
    std::string* out;
    bool failed = false;
};

// After a failed append the later chunks are dropped, while libpng runs on unaware; EncodePng
// reads the flag at the end.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (sink->failed) return;
    try {
        sink->out->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        sink->failed = true; // no exception may cross libpng
    }
}

void NoFlush(png_structp) {}

// libpng reports errors by longjmp; this owner frees its structures on every way out.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngWriter() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png) info = png_create_info_struct(png);
    }
    ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
};

// Writes the image; false when libpng gives up. Kept free of C++ objects that need
// destruction, since libpng leaves it by longjmp.
bool Write(PngWriter& w, const vnhost::RasterImage& image, const png_color* palette, int colors,
           const png_byte* alpha, int alphas, png_bytep* rows, Sink* out) {
    // An error in the libpng calls below returns here with a nonzero value. The writer, rows and
    // sink belong to EncodePng, so their destructors still run.
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_set_write_fn(w.png, out, AppendToString, NoFlush);
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), image.bitsPerPixel, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(w.png, w.info, palette, colors);
    // One alpha entry covers index 0 only; PNG treats palette entries without one as opaque.
    if (alphas > 0) png_set_tRNS(w.png, w.info, alpha, alphas, nullptr);
    png_write_info(w.png, w.info);
    png_write_image(w.png, rows);
    png_write_end(w.png, w.info);
    return true;
}

} // namespace

bool EncodePng(const vnhost::RasterImage& image, bool transparentZero, std::string* png) {
    png->clear();
    const int bits = image.bitsPerPixel;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return false;
    // Rounds up to whole bytes: 10 pixels at 1 bit give 17 / 8 = 2. The wide type keeps a large
    // width from overflowing.
    const long long rowBytes = (static_cast<long long>(image.width) * bits + 7) / 8;
    if (image.width <= 0 || image.height <= 0 || image.stride < rowBytes ||
        image.pixels.size() <
            static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height))
        return false;

    // Every index the depth can hold gets an entry, so that no pixel falls outside the
    // palette; entries the host palette lacks are black.
    const int colors = 1 << bits;
    std::vector<png_color> palette(static_cast<std::size_t>(colors), png_color{0, 0, 0});
    for (std::size_t i = 0; i < image.palette.size() && i < palette.size(); ++i) {
        const auto v = static_cast<unsigned long>(image.palette[i]);
        palette[i] = {static_cast<png_byte>((v >> 16) & 0xFF),
                      static_cast<png_byte>((v >> 8) & 0xFF), static_cast<png_byte>(v & 0xFF)};
    }
    const png_byte clear = 0;
    // Rows step by the stride, which may exceed the packed row length, so padding is skipped. The
    // pointers refer to the image's own pixels, which must outlive Write.
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] =
            const_cast<png_bytep>(image.pixels.data() + y * static_cast<std::size_t>(image.stride));

    PngWriter writer;
    if (!writer.png || !writer.info) return false;
    Sink sink{png};
    return Write(writer, image, palette.data(), colors, &clear, transparentZero ? 1 : 0,
                 rows.data(), &sink) &&
           !sink.failed;
}

std::string Base64(const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The unsigned casts stop bytes from 0x80 up being sign-extended over their neighbours.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    // One or two bytes are left, padded with zero bits and then '=': "M" gives "TQ==" and "Ma"
    // gives "TWE=".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace dgnhost
