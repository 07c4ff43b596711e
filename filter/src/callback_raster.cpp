// Raster images: CreateRasterBlock makes a host raster block held by its handle,
// SetRasterPalette gives it colours, the first AddRasterRow its storage from the load's
// raster budget, each AddRasterRow one row, and PlaceRasterBlock adds it to the node and
// the block references with its placement. Sizes come from the design and are checked
// before anything is made; a header without rows makes no storage.
#include <algorithm>
#include <limits>
#include <string>

#include "host_attributes.h"
#include "parser_callback_impl.h"
#include "platform/boundary.h"

namespace {

constexpr int kMinPalette = 2;
constexpr int kMaxPalette = CParserCallback::kMaxRasterColors;

// The first failure of a run of host calls.
class FirstFailure {
public:
    void Note(HRESULT hr) {
        if (SUCCEEDED(first_) && FAILED(hr)) first_ = hr;
    }
    HRESULT Result() const { return first_; }

private:
    HRESULT first_ = S_OK;
};

} // namespace

CParserCallback::RasterEntry* CParserCallback::OpenRaster(DgnHandle raster) {
    RasterEntry* entry = rasters.Find(raster);
    return entry != nullptr && entry->block ? entry : nullptr;
}

void CParserCallback::GrowBudgetWithDesign() {
    if (designFile != 0) rasterBudget.Grow(TellFile(designFile));
}

CComVariant CParserCallback::NextRasterChild() {
    if (nextRasterIndex == std::numeric_limits<std::int32_t>::max()) return CComVariant();
    return CComVariant(("Raster " + std::to_string(nextRasterIndex++)).c_str());
}

HRESULT CParserCallback::ReleaseUnplacedRaster() {
    RasterEntry* entry = OpenRaster(openRaster);
    openRaster = 0;
    if (entry == nullptr) return S_FALSE;
    entry->block.Release(); // the bytes its storage took stay spent
    return S_OK;
}

HRESULT CParserCallback::CreateRasterBlock(DgnHandle* raster, std::int32_t width,
                                           std::int32_t height, int bitsPerPixel) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        if (raster == nullptr) return E_POINTER;
        if (width <= 0 || height <= 0 || (bitsPerPixel != 1 && bitsPerPixel != 8))
            return E_INVALIDARG;
        // The reader has dropped a raster still open: it will never be placed.
        ReleaseUnplacedRaster();
        // Rows padded to a multiple of 4 bytes; in 64 bits, so no width overflows it. An
        // image larger than the whole budget, or with rows beyond the host's 32-bit byte
        // counts, can never be made.
        const std::uint64_t stride =
            (static_cast<std::uint64_t>(bitsPerPixel) * static_cast<std::uint64_t>(width) + 31) /
            32 * 4;
        const std::uint64_t bytes = stride * static_cast<std::uint64_t>(height);
        GrowBudgetWithDesign();
        if (bytes > rasterBudget.Limit() || stride > std::numeric_limits<std::int32_t>::max()) {
            rasterBudget.RasterLeftOut();
            return E_OUTOFMEMORY;
        }

        RasterEntry entry;
        const HRESULT hr = entry.block.CoCreateInstance(OLESTR("KavEngine.VnRasterBlock"));
        if (FAILED(hr)) return hr;
        if (!entry.block) return E_FAIL;
        entry.width = static_cast<std::uint32_t>(width);
        entry.height = static_cast<std::uint32_t>(height);
        entry.bitsPerPixel = static_cast<std::uint32_t>(bitsPerPixel);
        entry.stride = static_cast<std::uint32_t>(stride);
        entry.bytes = bytes;
        const DgnHandle handle = rasters.Add(std::move(entry));
        if (handle == 0) return E_FAIL;
        openRaster = handle;
        *raster = handle;
        return S_OK;
    });
}

HRESULT CParserCallback::SetRasterPalette(DgnHandle raster, int colorCount,
                                          const DgnColor* palette) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        RasterEntry* entry = OpenRaster(raster);
        if (entry == nullptr) return E_FAIL;
        if (palette == nullptr) return E_POINTER;
        // The design's colour c stands at host index c + 1; entry 0, and every entry past
        // the colours given, stays black.
        const int count = std::clamp(colorCount, kMinPalette, kMaxPalette);
        const int given = std::max(colorCount, 0);
        std::fill(std::begin(rasterColors), std::end(rasterColors), 0);
        for (int i = 0; i + 1 < count && i < given; ++i) {
            const DgnColor& c = palette[i];
            rasterColors[i + 1] = static_cast<LONG>((std::uint32_t{c.red} << 16) |
                                                    (std::uint32_t{c.green} << 8) | c.blue);
        }
        rasterColorCount = count;
        entry->colors = true;
        return S_OK;
    });
}

// The storage of the open raster, made at its first row when the budget has room for it.
HRESULT CParserCallback::MakeRasterStorage(RasterEntry& entry) {
    if (entry.refused) return E_OUTOFMEMORY;
    if (entry.failed || !entry.colors) return E_FAIL;
    GrowBudgetWithDesign();
    if (!rasterBudget.Take(entry.bytes)) {
        entry.refused = true;
        rasterBudget.RasterLeftOut();
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = entry.block->CreateRasterStorage(
        static_cast<LONG>(entry.width), static_cast<LONG>(entry.height),
        static_cast<LONG>(entry.bitsPerPixel), 0, 0, CComBSTR(OLESTR("None")), rasterColorCount,
        rasterColors);
    if (FAILED(hr)) {
        rasterBudget.GiveBack(entry.bytes);
        entry.failed = true; // not tried again for every row
        return hr;
    }
    entry.storage = true;
    return S_OK;
}

HRESULT CParserCallback::AddRasterRow(DgnHandle raster, std::int32_t row,
                                      const std::uint8_t* data) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        RasterEntry* entry = OpenRaster(raster);
        if (entry == nullptr) return E_FAIL;
        if (data == nullptr) return E_POINTER;
        if (row < 0 || static_cast<std::uint32_t>(row) >= entry->height) return E_INVALIDARG;
        if (!entry->storage) RETURN_IF_FAILED(MakeRasterStorage(*entry));
        return entry->block->AddScanline1(VN_RASTER_INDEX_8, row, 1,
                                          static_cast<LONG>(entry->stride), data);
    });
}

HRESULT CParserCallback::PlaceOnDescriptor(IVnDescriptorNative* descriptor,
                                           const RasterEntry& entry, std::int32_t x1,
                                           std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // The difference in 64 bits: corners of opposite signs do not overflow it.
    const double span = static_cast<double>(std::int64_t{x2} - std::int64_t{x1}) + 1.0;
    const double s = span / static_cast<double>(entry.width);
    const RECT source{0, 0, static_cast<LONG>(entry.width) - 1,
                      static_cast<LONG>(entry.height) - 1};
    const RECT dest{x1, y2, x2, y1};
    FirstFailure failure;
    failure.Note(descriptor->SetClipRect(VN_RECT_SOURCE, &source));
    failure.Note(descriptor->SetClipRect(VN_RECT_DEST, &dest));
    failure.Note(descriptor->Scale(VN_PRE_MULTIPLY, 1.0, -1.0, 1.0));
    failure.Note(descriptor->Scale(VN_PRE_MULTIPLY, s, s, 1.0));
    failure.Note(descriptor->Translate(VN_PRE_MULTIPLY, x1, y1, 0.0));
    failure.Note(descriptor->PutAttribute(CComBSTR(OLESTR("TransparentRaster")), CComVariant(true),
                                          kBlockAttribute));
    return failure.Result();
}

HRESULT CParserCallback::PlaceRasterBlock(DgnHandle raster, std::int32_t x1, std::int32_t y1,
                                          std::int32_t x2, std::int32_t y2) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        RasterEntry* entry = OpenRaster(raster);
        if (entry == nullptr) return E_FAIL;
        // The handle is closed whatever happens below; the reference goes with it.
        CComPtr<IVnRasterBlock> block;
        block.Attach(entry->block.Detach());
        const RasterEntry placed = *entry;
        if (openRaster == raster) openRaster = 0;
        // An image the budget had no room for is let go unplaced (counted when refused).
        if (placed.refused) return E_OUTOFMEMORY;

        FirstFailure failure;
        CComQIPtr<IDispatch> dispatch(block);
        failure.Note(block->PutAttribute(CComBSTR(OLESTR("BlockDefState")), CComVariant(true),
                                         kBlockAttribute));
        failure.Note(block->PutAttribute(CComBSTR(OLESTR("BlockName")),
                                         CComVariant(OLESTR("Image")), kBlockAttribute));
        if (blockRefs && dispatch) failure.Note(blockRefs->AddBlock(dispatch));
        // Without a node, a child index or a placement descriptor the image is not placed.
        const CComVariant index = settings.node && dispatch ? NextRasterChild() : CComVariant();
        CComVariant descriptor;
        if (index.vt != VT_EMPTY)
            failure.Note(settings.node->AddChild(index, dispatch, VARIANT_FALSE, &descriptor));
        IDispatch* given = descriptor.vt == VT_DISPATCH ? descriptor.pdispVal : nullptr;
        CComQIPtr<IVnDescriptorNative> native(given);
        failure.Note(native ? PlaceOnDescriptor(native, placed, x1, y1, x2, y2) : E_FAIL);
        failure.Note(block->EndObject());
        return failure.Result();
    });
}
