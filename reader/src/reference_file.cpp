// Reference attachments: a design file that the master attaches is found through the
// callback, opened, tested, and drawn whole in a block of its own, bracketed by
// BeginReference / EndReference, through a context under the master's that carries the
// attachment's origin, rotation, scale, offset, level mask and clip boundary. The
// reference file reads with its own areas (complex shape, hole group), its own stores
// (association table, shared-cell definitions, deferred dimensions) and, when the
// attachment brings one, its own level symbology; all of the master's come back when it
// ends. Attachments inside a reference are not followed (the settings readers see to
// that), so references nest one level deep.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "dgn_numbers.h"
#include "dgn_parser.h"
#include "geometry.h"
#include "layout_reference.h"
#include "reference_path.h"

namespace {

// A reference file opened through the callback, closed on every way out.
class CReferenceFile {
public:
    explicit CReferenceFile(CParserCallbackClass& callback) : callback_(callback) {}
    ~CReferenceFile() { Close(); }
    CReferenceFile(const CReferenceFile&) = delete;
    CReferenceFile& operator=(const CReferenceFile&) = delete;

    HRESULT Open(const char* path) {
        const HRESULT hr = callback_.OpenFile(path, &handle_, 1);
        open_ = SUCCEEDED(hr);
        return hr;
    }
    void Close() {
        if (open_) callback_.CloseFile(handle_);
        open_ = false;
    }
    DgnHandle Handle() const { return handle_; }

private:
    CParserCallbackClass& callback_;
    DgnHandle handle_ = 0;
    bool open_ = false;
};

// The referenced file's name: the bytes its length word gives, as far as the element holds
// them and up to a NUL among them. False when it does not fit DGN_MAX_NAME_CHARS.
bool ReadFileName(const DgnElementView& e, char out[DGN_MAX_PATH]) {
    const int length = e.Int16At(layoutRef::kFileNameLength);
    std::size_t n = 0;
    const std::size_t end =
        layoutRef::kFileName + (length > 0 ? static_cast<std::size_t>(length) : 0);
    return AppendElementText(e, layoutRef::kFileName, end, out, &n);
}

// The attachment's name, within its field; a longer one is cut (it only names the block).
void ReadAttachmentName(const DgnElementView& e, char* out, std::size_t size) {
    std::size_t n = 0;
    for (std::size_t at = layoutRef::kName;
         at < layoutRef::kNameEnd && n + 1 < size && e.Has(at, 1) && e.Byte(at) != 0; ++at)
        out[n++] = static_cast<char>(e.Byte(at));
    out[n] = '\0';
}

bool IsClipMarker(std::int32_t v) {
    return v == layoutRef::kClipSkip || v == layoutRef::kClipSkipAlso;
}

} // namespace

int CDgnParser::DrawReferenceFile(CDgnScaleContext& sc, const DgnElementView& e) {
    if (stopRequested) return 1;
    if (referencesFollowed >= DGN_MAX_REFERENCES_FOLLOWED || DrawingBudgetSpent(sc)) {
        CountOmission(omitted.referenceAttachments);
        return 1;
    }

    char fileName[DGN_MAX_PATH];
    if (!ReadFileName(e, fileName) || fileName[0] == '\0') return 1;
    char name[DGN_MAX_PATH];
    std::memcpy(name, fileName, sizeof name);
    MakeBareNameAbsolute(name);
    char resolved[DGN_MAX_PATH];
    const char* path = ResolveReference(*callback, name, resolved);
    if (path == nullptr || path[0] == '\0') return 1;

    if (!referenceBuffer) {
        referenceBuffer.reset(new (std::nothrow) DgnElementBuffer());
        if (!referenceBuffer) return E_OUTOFMEMORY;
    }

    // The reference pass: its own context under sc, areas and copy of the level
    // symbology; the master's are as they were when it ends.
    DgnAreaState* const area = AreaAt(pass_->Depth() + 1);
    std::unique_ptr<DgnFileStores> fileStores(new (std::nothrow) DgnFileStores());
    if (area == nullptr || !fileStores) return E_OUTOFMEMORY;
    CDgnPass pass(*this, DgnPassKind::Reference, sc, *area, std::move(fileStores));
    CDgnScaleContext& child = pass.sc;
    child.SetModelName(fileName);
    CReferenceFile file(*callback);
    ++referencesFollowed;
    if (FAILED(file.Open(path))) return 0;
    const std::uint32_t fileSize = callback->GetFileSize(file.Handle());
    // The budget grows by each file once, however often it is attached.
    if (std::find(budgetedFiles.begin(), budgetedFiles.end(), path) == budgetedFiles.end()) {
        try {
            budgetedFiles.emplace_back(path);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        GrowDrawingBudget(fileSize);
    }
    child.fileHandle = file.Handle();
    if (ProbeDesignFile(file.Handle(), &child.is3D) != 0) return 1;

    PlaceReference(sc, child, e);
    const int flag = e.Int16At(layoutRef::kStateFlag) != 0 ? 1 : 0;
    callback->BeginReference(path, flag, child.offset[0], child.offset[1], 0, 0);
    char blockName[layoutRef::kNameEnd - layoutRef::kName + 1];
    ReadAttachmentName(e, blockName, sizeof blockName);
    if (FAILED(callback->BeginBlock(&child.block, flag, blockName, path))) {
        file.Close();
        callback->EndReference(path);
        return E_FAIL;
    }

    int result = 0;
    {
        pass.Start();
        ApplyReferenceSymbology(e);
        elements.Rewind(file.Handle());
        result = ReadModelElements(child, *referenceBuffer, fileSize);
        if (result >= 0) {
            FinishOpenAreas(child);
            FlushHoleGroup(child);
            // The reference's own dimensions that waited, in its placement and clip.
            FlushDeferredDimensions(child);
        }
    }
    file.Close();
    callback->EndReference(path);
    callback->EndBlock(child.block);
    // A read that failed in the reference leaves the master to go on without the rest.
    return result < 0 ? 1 : 0;
}

void CDgnParser::PlaceReference(CDgnScaleContext& sc, CDgnScaleContext& child,
                                const DgnElementView& e) {
    for (int i = 0; i < 3; ++i) {
        child.offset[i] = e.Int32At(layoutRef::kOffset + 4u * i);
        child.origin[i] = e.Int32At(layoutRef::kOrigin + 4u * i);
    }
    child.clipHalfDepth = e.Int32At(layoutRef::kClipHalfDepth);
    child.scale = e.DoubleAt(layoutRef::kScale);
    double m[9];
    MatrixIdentity3(m);
    if (sc.is3D) {
        for (int i = 0; i < 9; ++i)
            m[i] = e.DoubleAt(layoutRef::kRotation + 8u * i);
    } else {
        const int slots[4] = {0, 1, 3, 4};
        for (int i = 0; i < 4; ++i)
            m[slots[i]] = e.DoubleAt(layoutRef::kRotation + 8u * i);
    }
    child.SetMatrix(m);

    for (int k = 0; k < 4; ++k) {
        const std::uint16_t word = e.WordAt(layoutRef::kLevelMask + 2u * k);
        for (int i = 0; i < 16; ++i)
            child.levelOn[16 * k + i] = (word >> i) & 1u;
    }
    SetReferenceClip(sc, child, e);
}

// The clip points are stored in the master's view; they are turned back by the inverse
// of the master's rotation into the master's own units, where the child's output arrives.
// A rotation without an inverse leaves the reference unclipped.
void CDgnParser::SetReferenceClip(CDgnScaleContext& sc, CDgnScaleContext& child,
                                  const DgnElementView& e) {
    double m[9], inv[9];
    sc.GetMatrix(m);
    MatrixInverse3(inv, m);
    if (!std::isfinite(inv[0]) || !std::isfinite(inv[1]) || !std::isfinite(inv[3]) ||
        !std::isfinite(inv[4]))
        return;

    const std::size_t held =
        e.ByteCount() > layoutRef::kClipPoints ? (e.ByteCount() - layoutRef::kClipPoints) / 8 : 0;
    const int declared = e.Int16At(layoutRef::kClipCount);
    const std::size_t n = declared > 0
                              ? std::min<std::size_t>({static_cast<std::size_t>(declared),
                                                       std::size_t{DGN_MAX_CLIP_POINTS}, held})
                              : 0;
    const double ox = child.offset[0], oy = child.offset[1];
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int stored = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const std::int32_t x = e.Int32At(layoutRef::kClipPoints + 8 * j);
        const std::int32_t y = e.Int32At(layoutRef::kClipPoints + 8 * j + 4);
        if (x == layoutRef::kClipEnd || y == layoutRef::kClipEnd) break;
        if (IsClipMarker(x) || IsClipMarker(y)) continue;
        const double xr = dgn::ToDesignUnits(inv[0] * x + inv[1] * y);
        const double yr = dgn::ToDesignUnits(inv[3] * x + inv[4] * y);
        child.clipPoints[2 * stored] = dgn::ToDesignUnits(xr + ox);
        child.clipPoints[2 * stored + 1] = dgn::ToDesignUnits(yr + oy);
        if (stored == 0 || xr < minX) minX = xr;
        if (stored == 0 || xr > maxX) maxX = xr;
        if (stored == 0 || yr < minY) minY = yr;
        if (stored == 0 || yr > maxY) maxY = yr;
        ++stored;
    }
    if (stored < 3) return; // not clipped
    std::int32_t* p = child.clipPoints;
    if (p[2 * (stored - 1)] != p[0] || p[2 * (stored - 1) + 1] != p[1]) {
        p[2 * stored] = p[0]; // the ring has room for the point that closes it
        p[2 * stored + 1] = p[1];
        ++stored;
    }
    child.clipPointCount = stored;
    const std::int32_t rect[4] = {dgn::ToDesignUnits(minX + ox), dgn::ToDesignUnits(minY + oy),
                                  dgn::ToDesignUnits(maxX + ox), dgn::ToDesignUnits(maxY + oy)};
    child.SetClipRect(rect);
}

void CDgnParser::ApplyReferenceSymbology(const DgnElementView& e) {
    const std::uint16_t mask = e.WordAt(layoutRef::kSymbologyMask);
    if (!pen->levelSymbology->on || mask == 0) return;
    pen->levelSymbology->styleOverride = (mask & layoutRef::kStyleBits) == layoutRef::kStyleBits;
    pen->levelSymbology->weightOverride = (mask & layoutRef::kWeightBits) == layoutRef::kWeightBits;
    pen->levelSymbology->colorOverride = (mask & layoutRef::kColorBits) == layoutRef::kColorBits;
    for (int i = 0; i < 63; ++i)
        pen->levelSymbology->words[i] = e.WordAt(layoutRef::kLevelSymbology + 2u * i);
    pen->refLevelSymbology = 1; // the reference file's own level symbology element is ignored
}
