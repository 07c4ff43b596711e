// A callback that serves one in-memory design, and optionally one in-memory font resource
// that it opens as "FONT.RSC", and accepts everything it is sent, for the fuzz targets and
// the benchmarks. Reads are served as they are asked, as the import filter's stream
// reader would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dgn/parser_callback.h"

// Feeds a parser from memory through its file calls and takes the drawing calls that come back,
// reading the arrays it is handed and keeping only counts. The design and the font each have a
// slot with its own read position, and reads, seeks and size queries find the slot by handle.
// Lines, polygons and raster rows all end in Count, directly or through Touch and TouchRings. The
// byte buffers are borrowed, so they must outlive their use here.
class MemoryCallback : public CParserCallbackClass {
public:
    static constexpr DgnHandle kFile = 1;
    static constexpr DgnHandle kFontFile = 2;

    MemoryCallback(const std::uint8_t* data, std::size_t size) {
        files_[0].data = data;
        files_[0].size = size;
    }
    virtual ~MemoryCallback() = default;

    // Moves only the design's read position. The counters, the block numbering and the font stay
    // as they are, so totals run on over repeated passes.
    void Rewind() { files_[0].pos = 0; }
    // Another design in place of the one given, from its start.
    void SetDesign(const std::uint8_t* data, std::size_t size) {
        files_[0].data = data;
        files_[0].size = size;
        files_[0].pos = 0;
    }
    // The font resource "FONT.RSC"; without one, no font file opens.
    void SetFont(const std::uint8_t* data, std::size_t size) {
        // The position is not reset here because OpenFile sets it to 0 on each successful open. A
        // null pointer takes the font away again: OpenFile then fails and Find stops answering
        // kFontFile.
        files_[1].data = data;
        files_[1].size = size;
    }
    std::uint64_t primitives = 0;
    std::uint64_t points = 0;
    std::uint64_t fontOpens = 0;

    HRESULT OpenFile(const char* path, DgnHandle* file, int) override {
        // The comparison is exact, case included, so "font.rsc" or a name with a directory in
        // front fails. On failure *file is not written.
        if (files_[1].data == nullptr || path == nullptr || std::strcmp(path, "FONT.RSC") != 0)
            return E_FAIL;
        // The font has a single position, so a second open also rewinds the handle given out by
        // the first.
        files_[1].pos = 0;
        ++fontOpens;
        *file = kFontFile;
        return S_OK;
    }
    void CloseFile(DgnHandle) override {}
    std::uint32_t ReadFile(DgnHandle file, void* buffer, std::uint32_t bytes) override {
        Served* f = Find(file);
        if (f == nullptr || f->pos >= f->size) return 0;
        // With 10 bytes left and 16 asked for, 10 are copied and the next read returns 0. The
        // check above must come first: after a seek past the end the subtraction would wrap.
        const std::size_t n = std::min<std::size_t>(bytes, f->size - f->pos);
        std::memcpy(buffer, f->data + f->pos, n);
        f->pos += n;
        return static_cast<std::uint32_t>(n);
    }
    std::uint32_t GetFileSize(DgnHandle file) override {
        Served* f = Find(file);
        return f ? static_cast<std::uint32_t>(f->size) : 0;
    }
    std::uint32_t SeekFile(DgnHandle file, std::int32_t offset, int origin) override {
        Served* f = Find(file);
        if (f == nullptr) return 0;
        // An origin other than the first two counts from the end. The signed 64-bit sum lets a
        // negative target show: position 4 with offset -6 gives -2.
        const long long base = origin == DGN_SEEK_SET   ? 0
                               : origin == DGN_SEEK_CUR ? static_cast<long long>(f->pos)
                                                        : static_cast<long long>(f->size);
        const long long target = base + offset;
        // A target before the start leaves the position unchanged, and that old position is
        // returned. A target past the end is kept, and ReadFile then returns 0.
        if (target >= 0) f->pos = static_cast<std::size_t>(target);
        return static_cast<std::uint32_t>(f->pos);
    }
    std::uint32_t TellFile(DgnHandle file) override {
        Served* f = Find(file);
        return f ? static_cast<std::uint32_t>(f->pos) : 0;
    }
    HRESULT BeginBlock(DgnHandle* block, int, const char*, const char*) override {
        *block = ++blocks_;
        return S_OK;
    }
    HRESULT DrawLine(DgnHandle, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
        return Count(2);
    }
    HRESULT DrawPolyline(DgnHandle, std::int32_t n, const std::int32_t* p) override {
        return Touch(n, p, 2);
    }
    HRESULT DrawPolygon(DgnHandle, std::int32_t n, const std::int32_t* p) override {
        return Touch(n, p, 2);
    }
    HRESULT DrawPolyline3D(DgnHandle, std::int32_t n, const double* p) override {
        return Touch(n, p, 3);
    }
    HRESULT DrawPolygon3D(DgnHandle, std::int32_t n, const double* p) override {
        return Touch(n, p, 3);
    }
    HRESULT DrawPolyPolygon(DgnHandle, const std::int32_t* p, const std::int32_t* counts,
                            std::int32_t rings) override {
        return TouchRings(p, counts, rings, 2);
    }
    HRESULT DrawPolyPolygon3D(DgnHandle, const double* p, const std::int32_t* counts,
                              std::int32_t rings) override {
        return TouchRings(p, counts, rings, 3);
    }
    HRESULT DrawLine3D(DgnHandle, double, double, double, double, double, double) override {
        return Count(2);
    }
    HRESULT CreateRasterBlock(DgnHandle* raster, std::int32_t width, std::int32_t,
                              int bits) override {
        // Bits per row rounded up to whole 4-byte units: 33 pixels of 1 bit give (33 + 31) / 32 *
        // 4 = 8 bytes. One length is kept for the whole object, so creating another raster changes
        // what AddRasterRow reads.
        rowBytes_ =
            (static_cast<std::size_t>(bits) * static_cast<std::size_t>(width) + 31) / 32 * 4;
        *raster = 1;
        return S_OK;
    }
    HRESULT SetRasterPalette(DgnHandle, int count, const DgnColor* palette) override {
        for (int i = 0; i < count; ++i)
            sink_ += palette[i].red;
        return S_OK;
    }
    // Reads the whole row the contract promises, so a short row shows under the sanitizers.
    HRESULT AddRasterRow(DgnHandle, std::int32_t, const std::uint8_t* data) override {
        for (std::size_t i = 0; i < rowBytes_; ++i)
            sink_ += data[i];
        return Count(1);
    }
    HRESULT PlaceRasterBlock(DgnHandle, std::int32_t, std::int32_t, std::int32_t,
                             std::int32_t) override {
        return S_OK;
    }

private:
    HRESULT Count(std::int32_t n) {
        ++primitives;
        points += static_cast<std::uint64_t>(n);
        return S_OK;
    }
    // Reads every coordinate handed over, so out-of-bounds arrays show under the sanitizers.
    template <typename T> HRESULT Touch(std::int32_t n, const T* p, int dims) {
        double sum = 0; // in doubles: integer coordinates may sum past the 32-bit range
        // n counts points, not values: 4 points in 3-D read 12 values.
        for (std::int32_t i = 0; i < n * dims; ++i)
            sum += static_cast<double>(p[i]);
        sink_ += sum;
        return Count(n);
    }
    // The rings lie end to end in p, so one pass over the summed counts reads them all. Rings of 4
    // and 3 points in 2-D read 14 values and count as one primitive with 7 points.
    template <typename T>
    HRESULT TouchRings(const T* p, const std::int32_t* counts, std::int32_t rings, int dims) {
        std::int32_t total = 0;
        for (std::int32_t r = 0; r < rings; ++r)
            total += counts[r];
        return Touch(total, p, dims);
    }

    struct Served {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        std::size_t pos = 0;
    };
    Served* Find(DgnHandle file) {
        if (file == kFile) return &files_[0];
        if (file == kFontFile && files_[1].data != nullptr) return &files_[1];
        return nullptr;
    }

    Served files_[2];
    DgnHandle blocks_ = 0;
    std::size_t rowBytes_ = 0; // of the raster being filled
    // Collects what was read, so that the reads have a result and are not optimised away.
    double sink_ = 0;
};
