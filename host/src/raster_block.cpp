// Raster blocks: storage with a palette, and scan lines kept top line first.
#include <cstring>

#include "blocks.h"

namespace vnhost::detail {
namespace {
// Holds one raster image that is filled in pieces and can be printed as a summary.
// CreateRasterStorage must succeed first: it sets size, depth, stride and palette and zeroes the
// pixels, and AddScanline1 then copies lines into that storage and marks them in rowWritten. Both
// record the accepted call in drawing_, while refused calls end with an error code through Call.
// Print reads the recorded calls, the row marks and the ended flag.
constexpr long long kMaxImageBytes = 256ll << 20;
}

void CRasterBlock::Print(Printer& out) const {
    AttributeHolder::Print(out);
    for (const Primitive& p : drawing_.Items()) {
        // Scan line calls are left out because the row count below sums them up.
        if (p.method != "AddScanline1") out.Line(p.Text());
    }
    if (hasStorage) {
        long rows = 0;
        for (bool w : image_.rowWritten)
            rows += w ? 1 : 0;
        out.Line("rows written " + std::to_string(rows) + " of " + std::to_string(image_.height));
    }
    if (ended) out.Line("EndObject");
}

HRESULT CRasterBlock::EndObject() {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "EndObject");
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        // Print shows this flag; the storage calls do not consult it.
        ended = true;
        return c.Done(S_OK);
    });
}

HRESULT CRasterBlock::CreateRasterStorage(LONG Width, LONG Height, LONG BitsPerPixel, LONG DpiX,
                                          LONG DpiY, BSTR Compression, LONG NoColors,
                                          const LONG* ColorTable) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "CreateRasterStorage");
        // Worked out before the arguments are noted, because the color table may be read only when
        // its count and pointer agree. A null table is fine with zero colors.
        const bool colorsValid = NoColors >= 0 && NoColors <= 256 && (NoColors == 0 || ColorTable);
        c.Arg(Width)
            .Arg(Height)
            .Arg(BitsPerPixel)
            .Arg(DpiX)
            .Arg(DpiY)
            .Arg(Compression)
            .Arg(NoColors);
        if (colorsValid)
            c.Array(ColorTable, NoColors);
        else
            c.Text("[?]");
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        const bool depthValid = BitsPerPixel == 1 || BitsPerPixel == 2 || BitsPerPixel == 4 ||
                                BitsPerPixel == 8 || BitsPerPixel == 16 || BitsPerPixel == 24 ||
                                BitsPerPixel == 32;
        if (!colorsValid || !depthValid || Width <= 0 || Height <= 0) return c.Done(E_INVALIDARG);
        // Rows are padded to 4 bytes: 33 pixels at 1 bit give (33 + 31) / 32 * 4 = 8.
        const long long stride = (static_cast<long long>(BitsPerPixel) * Width + 31) / 32 * 4;
        if (stride * Height > kMaxImageBytes) return c.Done(E_OUTOFMEMORY);
        try {
            // Built aside and moved in when complete, so running out of memory leaves an earlier
            // image intact. Success replaces that image together with its row marks.
            RasterImage image;
            image.width = Width;
            image.height = Height;
            image.bitsPerPixel = BitsPerPixel;
            image.stride = static_cast<LONG>(stride);
            image.palette.assign(ColorTable, ColorTable + NoColors);
            image.pixels.assign(static_cast<std::size_t>(stride * Height), 0);
            image.rowWritten.assign(static_cast<std::size_t>(Height), false);
            image_ = std::move(image);
            hasStorage = true;
        } catch (...) {
            return c.Done(E_OUTOFMEMORY);
        }
        return drawing_.Record(c);
    });
}

HRESULT CRasterBlock::AddScanline1(VN_RASTER_TYPE DataType, LONG StartLine, LONG NoLines,
                                   LONG BytesPerLine, const BYTE* Scanlines) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AddScanline1");
        c.Arg(static_cast<LONG>(DataType))
            .Arg(StartLine)
            .Arg(NoLines)
            .Arg(BytesPerLine)
            .Text(Scanlines ? "bytes" : "null");
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (!hasStorage) return c.Done(E_FAIL);
        // The sum is taken in 64 bits so it cannot wrap. With height 10, start 8 and 3 lines make
        // 11 and are refused; zero lines at start 10 pass.
        if (StartLine < 0 || NoLines < 0 || BytesPerLine < 0 ||
            static_cast<long long>(StartLine) + NoLines > image_.height)
            return c.Done(E_INVALIDARG);
        if (NoLines > 0 && !Scanlines) return c.Done(E_POINTER);
        const std::size_t stride = static_cast<std::size_t>(image_.stride);
        // The shorter length is copied. With stride 8, lines of 5 bytes leave the last 3 of the
        // row as they were; lines of 12 lose 4, though the source still advances by 12.
        const std::size_t copy = static_cast<std::size_t>(BytesPerLine) < stride
                                     ? static_cast<std::size_t>(BytesPerLine)
                                     : stride;
        for (LONG i = 0; i < NoLines; ++i) {
            const std::size_t line = static_cast<std::size_t>(StartLine + i);
            std::memcpy(image_.pixels.data() + line * stride,
                        Scanlines +
                            static_cast<std::size_t>(i) * static_cast<std::size_t>(BytesPerLine),
                        copy);
            // A row counts as written even when the copy covered only part of it.
            image_.rowWritten[line] = true;
        }
        return drawing_.Record(c);
    });
}

} // namespace vnhost::detail
