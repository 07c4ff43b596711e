// The raster sink: accepts the image of one raster block into a bottom-up pixel buffer
// with a palette and discards it when the block ends. Nothing of it reaches the design
// file; it exists so that a document with images exports without failing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "export_bases.h"
#include "export_guids.h"
#include "output_stream.h"

// Primed with the stream like the other sinks, it never writes to it.
class CVnSaveRasterData : public IVnSaveRasterDataImpl<CVnSaveRasterData, &CLSID_VnSaveRasterData>,
                          public vnexport::PrimedSink {
public:
    DECLARE_NO_REGISTRY()

    BEGIN_COM_MAP(CVnSaveRasterData)
    COM_INTERFACE_ENTRY(IVnSaveRasterData)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    virtual ~CVnSaveRasterData() = default;

    // What the storage holds; read by tests.
    bool HasStorage() const { return pixels_ != nullptr; }
    LONG Stride() const { return stride_; }
    LONG ColorCount() const { return colorCount_; }
    const std::uint8_t* PaletteEntry(int index) const { return palette_[index & 0xFF]; }
    // The buffer row of host line `line` (0 the top line).
    const std::uint8_t* Line(LONG line) const { return RowOf(line); }

    // IVnSaveRasterData
    HRESULT PutAttribute(BSTR, VARIANT) override { return S_OK; }
    HRESULT EndObject() override;
    HRESULT CreateRasterStorage(LONG Width, LONG height, LONG BitsPerPixel, LONG DpiX, LONG DpiY,
                                BSTR Compression, LONG NoColors, const LONG* ColorTable) override;
    HRESULT AddScanline1(VN_RASTER_TYPE DataType, LONG StartLine, LONG NoLines, LONG BytesPerLine,
                         const BYTE* Scanlines) override;
    HRESULT AddScanline2(VN_RASTER_TYPE, LONG, LONG, const LONG*, LONG, const BYTE*) override {
        return S_OK;
    }
    HRESULT StartPolyClipRegion(LONG, const LONG*, LONG, const LONG*, LONG) override {
        return S_OK;
    }
    HRESULT AppendPolyClipRegion(LONG, const LONG*, LONG, const LONG*, LONG) override {
        return S_OK;
    }

private:
    std::uint8_t* RowOf(LONG line) const;
    void FreeStorage();
    // Clears `row` and sets the runs of one run-list line of `bytes` bytes.
    void StoreRuns(std::uint8_t* row, const BYTE* line, std::size_t bytes, bool wide);
    // Sets pixels first to end - 1 of a 1-bit row.
    static void SetBits(std::uint8_t* row, std::int64_t first, std::int64_t end);

    LONG width_ = 0;
    LONG height_ = 0;
    LONG bitsPerPixel_ = 0;
    LONG colorCount_ = 0;
    LONG stride_ = 0;
    std::uint8_t palette_[256][4] = {};
    // Taken zeroed from the system, so that the pages of rows the host never writes are
    // never touched.
    struct FreePixels {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, FreePixels> pixels_;
    // The runs of a line that came out of order, kept between lines.
    std::vector<std::pair<std::int64_t, std::int64_t>> runs_;
};
