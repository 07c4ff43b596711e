#include "save_raster_data.h"

#include <algorithm>
#include <cstring>

#include "platform/boundary.h"

namespace {

bool SupportedDepth(LONG bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

// The most bytes one image may hold, far below the memory of the machines the host runs
// on: the image is kept only until its block ends, and never written.
constexpr std::int64_t kMaxPixelBytes = std::int64_t{256} << 20;

// Reads byte by byte, so p needs no alignment: 34 12 gives 0x1234. bytes must be at most 4, or the
// shift would pass the width of v.
std::uint32_t LittleEndian(const BYTE* p, std::size_t bytes) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

} // namespace

void CVnSaveRasterData::FreeStorage() {
    pixels_.reset();
}

std::uint8_t* CVnSaveRasterData::RowOf(LONG line) const {
    const std::size_t row = static_cast<std::size_t>(height_ - 1 - line);
    return pixels_.get() + row * static_cast<std::size_t>(stride_);
}

HRESULT CVnSaveRasterData::EndObject() {
    RETURN_HR_IF(E_FAIL, !pixels_);
    FreeStorage();
    return S_OK;
}

HRESULT CVnSaveRasterData::CreateRasterStorage(LONG Width, LONG height, LONG BitsPerPixel, LONG,
                                               LONG, BSTR, LONG NoColors, const LONG* ColorTable) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        FreeStorage(); // a failed call leaves no storage
        width_ = Width;
        height_ = height;
        bitsPerPixel_ = BitsPerPixel;
        colorCount_ = NoColors;
        RETURN_HR_IF(E_FAIL, !SupportedDepth(BitsPerPixel));
        RETURN_HR_IF(E_INVALIDARG, Width <= 0 || height <= 0 || NoColors < 0 || NoColors > 256);
        RETURN_HR_IF(E_POINTER, NoColors > 0 && ColorTable == nullptr);
        // Rounds the row up to whole 32-bit words in 64-bit arithmetic: 5 pixels of 24 bits are
        // 120 bits, (120 + 31) / 32 = 4 words, so 16 bytes.
        const std::int64_t stride = (std::int64_t{BitsPerPixel} * Width + 31) / 32 * 4;
        // Dividing the limit by height avoids forming the product; passing also proves that the
        // stride fits a LONG. height is known to be positive by now.
        RETURN_HR_IF(E_OUTOFMEMORY, stride > kMaxPixelBytes / height);
        stride_ = static_cast<LONG>(stride);
        std::memset(palette_, 0, sizeof palette_);
        if (NoColors > 0) std::memcpy(palette_, ColorTable, 4 * static_cast<std::size_t>(NoColors));
        // A 1-bit image without colours gets two: entry 0 becomes white, and entry 1 stays black
        // from the clearing above.
        if (BitsPerPixel == 1 && NoColors == 0) {
            std::memset(palette_[0], 255, 3);
            colorCount_ = 2;
        }
        pixels_.reset(static_cast<std::uint8_t*>(
            std::calloc(static_cast<std::size_t>(height), static_cast<std::size_t>(stride))));
        RETURN_HR_IF(E_OUTOFMEMORY, !pixels_);
        return S_OK;
    });
}

void CVnSaveRasterData::SetBits(std::uint8_t* row, std::int64_t first, std::int64_t end) {
    // Whole bytes between a partial first and a partial last byte.
    std::int64_t p = first;
    for (; p < end && p % 8 != 0; ++p)
        row[p / 8] = static_cast<std::uint8_t>(row[p / 8] | (0x80 >> (p % 8)));
    const std::int64_t whole = (end - p) / 8;
    if (whole > 0) {
        std::memset(row + p / 8, 0xFF, static_cast<std::size_t>(whole));
        p += 8 * whole;
    }
    for (; p < end; ++p)
        row[p / 8] = static_cast<std::uint8_t>(row[p / 8] | (0x80 >> (p % 8)));
}

void CVnSaveRasterData::StoreRuns(std::uint8_t* row, const BYTE* line, std::size_t bytes,
                                  bool wide) {
    std::memset(row, 0, static_cast<std::size_t>(stride_));
    const std::size_t size = wide ? 4 : 2;
    const std::uint32_t stop = wide ? 0xFFFFFFFFu : 0xFFFFu;
    const std::int64_t pixels = 8 * std::int64_t{stride_};
    auto value = [&](std::uint32_t v) -> std::int64_t {
        return wide ? std::int64_t{static_cast<std::int32_t>(v)} : std::int64_t{v};
    };
    // Pairs are read while the line holds them; runs are clipped to the row and set a
    // whole byte at a time. Runs in order are set as they come; once one starts before
    // the end of the one before, the rest are sorted and merged first, so that however the
    // runs overlap a line costs no more than setting its row twice.
    runs_.clear();
    std::int64_t reached = 0;
    bool ordered = true;
    for (std::size_t pos = 0; bytes - pos >= size; pos += 2 * size) {
        const std::uint32_t start = LittleEndian(line + pos, size);
        if (start == stop || bytes - pos < 2 * size) break;
        const std::int64_t first = value(start);
        const std::int64_t end = std::max(value(LittleEndian(line + pos + size, size)), first + 1);
        const std::int64_t from = std::max<std::int64_t>(first, 0);
        const std::int64_t to = std::min(end, pixels);
        if (from >= to) continue;
        if (ordered && from >= reached) {
            SetBits(row, from, to);
            reached = to;
            continue;
        }
        ordered = false;
        runs_.emplace_back(from, to);
    }
    if (runs_.empty()) return;
    std::sort(runs_.begin(), runs_.end());
    std::int64_t from = runs_[0].first;
    std::int64_t to = runs_[0].second;
    for (const auto& [first, end] : runs_) {
        if (first > to) {
            SetBits(row, from, to);
            from = first;
        }
        to = std::max(to, end);
    }
    SetBits(row, from, to);
}

HRESULT CVnSaveRasterData::AddScanline1(VN_RASTER_TYPE DataType, LONG StartLine, LONG NoLines,
                                        LONG BytesPerLine, const BYTE* Scanlines) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        RETURN_HR_IF(E_FAIL, !pixels_);
        // Subtracting instead of adding StartLine and NoLines cannot overflow: with height_ 10 and
        // StartLine 8, at most 2 lines pass.
        RETURN_HR_IF(E_INVALIDARG, StartLine < 0 || NoLines < 0 || NoLines > height_ - StartLine ||
                                       BytesPerLine < 0);
        if (NoLines == 0) return S_OK;
        RETURN_HR_IF_NULL(E_POINTER, Scanlines);
        const bool copied = DataType == VN_RASTER_RGB || DataType == VN_RASTER_RGBA ||
                            DataType == VN_RASTER_INDEX_4 || DataType == VN_RASTER_INDEX_8;
        const bool runs = DataType == VN_RASTER_RLC_16 || DataType == VN_RASTER_RLC_32;
        if (!copied && !runs) return S_OK; // other kinds are not kept
        // A copied line must hold a whole row.
        RETURN_HR_IF(E_INVALIDARG, copied && BytesPerLine < stride_);
        const BYTE* source = Scanlines;
        for (LONG i = 0; i < NoLines; ++i) {
            std::uint8_t* row = RowOf(StartLine + i);
            if (copied)
                std::memcpy(row, source, static_cast<std::size_t>(stride_));
            else
                StoreRuns(row, source, static_cast<std::size_t>(BytesPerLine),
                          DataType == VN_RASTER_RLC_32);
            source += BytesPerLine;
        }
        return S_OK;
    });
}
