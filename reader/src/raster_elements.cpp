// Raster images of 2-D designs: a raster header opens an image at the callback with the
// colour table in force as its palette, one component element per row fills it, and the
// row with the last index places it with its top-left corner at the header's origin. Rows
// may come in any order; rows outside the image, and components while no image is open,
// are passed over.
#include <algorithm>
#include <cstring>
#include <new>

#include "dgn_parser.h"
#include "layout_raster.h"

namespace {

// Bits per pixel of a format code; 0 for a format that is not decoded.
int BitsPerPixel(unsigned format) {
    switch (format) {
    case layoutRaster::kFormatBitmap:
    case layoutRaster::kFormatBitmapAlt:
        return 1;
    case layoutRaster::kFormatByte:
        return 8;
    default:
        return 0;
    }
}

} // namespace

int CDgnParser::DecodeRasterHeader(CDgnScaleContext&, const DgnElementView& e) {
    image.pixelSize = e.DoubleAt(layoutRaster::kPixelSize);
    // An image still open is dropped unplaced; the callback lets it go when the next
    // image is created.
    image.block = 0;
    for (int i = 0; i < 3; ++i)
        image.origin[i] = e.Int32At(layoutRaster::kOrigin + 4 * static_cast<std::size_t>(i));

    const int bits =
        BitsPerPixel((e.Word(layoutRaster::kFormatWord) >> layoutRaster::kFormatShift) &
                     layoutRaster::kFormatMask);
    const std::uint32_t width = e.Word(layoutRaster::kWidthWord);
    const std::uint32_t height = e.Word(layoutRaster::kHeightWord);
    if (bits == 0 || width == 0 || height == 0) return 1;

    if (!image.row) image.row.reset(new (std::nothrow) std::uint8_t[layoutRaster::kMaxRowBytes]);
    if (!image.row) return E_OUTOFMEMORY;

    DgnHandle raster = 0;
    if (FAILED(callback->CreateRasterBlock(&raster, static_cast<std::int32_t>(width),
                                           static_cast<std::int32_t>(height), bits)) ||
        raster == 0)
        return 1;
    callback->SetRasterPalette(raster, 1 << bits, design.colorTable);
    image.block = raster;
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);
    // A width of at most 65,535 pixels keeps the row within kMaxRowBytes.
    image.stride = (static_cast<std::uint32_t>(bits) * width + 31) / 32 * 4;
    return 0;
}

int CDgnParser::DecodeRasterComponent(CDgnScaleContext&, const DgnElementView& e) {
    if (image.block == 0) return 1;
    const std::int32_t row = e.Word(layoutRaster::kRowWord);
    if (row >= image.height) return 1;

    // The row as the callback reads it: the pixels the element holds, zero-padded to the
    // stride.
    const std::size_t held =
        e.ByteCount() > layoutRaster::kRowData ? e.ByteCount() - layoutRaster::kRowData : 0;
    const std::size_t copied = std::min<std::size_t>(held, image.stride);
    if (copied > 0) std::memcpy(image.row.get(), e.Data() + layoutRaster::kRowData, copied);
    std::memset(image.row.get() + copied, 0, image.stride - copied);
    callback->AddRasterRow(image.block, row, image.row.get());

    if (row == image.height - 1) {
        // The origin is the top-left corner and rows run downwards.
        const double right = image.origin[0] + image.width * image.pixelSize;
        const double bottom = image.origin[1] - image.height * image.pixelSize;
        callback->PlaceRasterBlock(image.block, image.origin[0], image.origin[1],
                                   dgn::ToDesignUnits(right), dgn::ToDesignUnits(bottom));
        image.block = 0;
    }
    return 0;
}
