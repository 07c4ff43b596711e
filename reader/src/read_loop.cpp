// The design header check, the master read pass, and the element loop every pass runs.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "dgn_parser.h"

namespace {

bool IsRasterType(unsigned type) {
    return type == DGN_TYPE_RASTER_HEADER || type == DGN_TYPE_RASTER_COMPONENT ||
           type == DGN_TYPE_RASTER_REFERENCE;
}

} // namespace

int CDgnParser::ProgressPercent(std::uint32_t position, std::uint32_t size) {
    if (size == 0) return 0;
    const std::uint64_t percent = static_cast<std::uint64_t>(position) * 100u / size;
    return static_cast<int>(std::min<std::uint64_t>(percent, 100)); // a wrapped size reads 100
}

HRESULT CDgnParser::CheckDesignFile(DgnHandle file) {
    return ProbeDesignFile(file, &design.is3D);
}

HRESULT CDgnParser::ProbeDesignFile(DgnHandle file, std::uint8_t* designIs3D) {
    std::uint8_t head[DGN_DESIGN_PROBE_BYTES] = {};
    const std::uint32_t got = elements.ReadHead(file, head, DGN_DESIGN_PROBE_BYTES);
    if (got < DGN_DESIGN_PROBE_MIN_BYTES) return 1;
    const DgnElementView view(head, got / 2, 0);
    const DgnElementHeader header = view.Header();
    const std::uint16_t word2 = view.Word(2);
    if (header.type != DGN_TYPE_DESIGN_HEADER || header.level != DGN_DESIGN_HEADER_LEVEL ||
        header.deleted || header.wordsToFollow != DGN_DESIGN_HEADER_WORDS_TO_FOLLOW ||
        (word2 >= 1 && word2 <= DGN_DESIGN_HEADER_WORD2_REFUSED_MAX))
        return 1;
    *designIs3D = (header.bit6 && header.complex) ? 1 : 0;
    return 0;
}

HRESULT CDgnParser::ParseDesignFile(DgnHandle file, const DgnView* view) {
    std::unique_ptr<DgnElementBuffer> buffer(new (std::nothrow) DgnElementBuffer());
    if (!buffer) return E_OUTOFMEMORY;

    ResetForFile();
    // The master pass, current for the read; the design's settings outlive it.
    std::unique_ptr<CDgnPass> pass(new (std::nothrow)
                                       CDgnPass(*this, designSymbology, designStores, *areas[0]));
    if (!pass) return E_OUTOFMEMORY;
    CDgnScaleContext* const master = &pass->sc;
    const std::uint32_t fileSize = callback->GetFileSize(file);
    GrowDrawingBudget(fileSize);

    master->callback = callback;
    master->is3D = design.is3D;
    master->SetModelName("Master");
    master->fileHandle = file;
    master->SetDoubleOutput(options.doubleOutput != 0);
    if (FAILED(callback->BeginBlock(&master->block, 1, "Master", nullptr))) return E_FAIL;

    OpenDesignFont();

    if (view != nullptr) {
        design.useDesignView = 0;
        master->SetMatrix(view->matrix);
    }

    const int result = ReadModelElements(*master, *buffer, fileSize);
    if (result < 0) return result;

    FinishOpenAreas(*master);
    FlushHoleGroup(*master);
    FlushDeferredDimensions(*master);
    image.block = 0; // an image whose last row never came stays unplaced
    callback->EndBlock(master->block);
    return S_OK;
}

int CDgnParser::ReadModelElements(CDgnScaleContext& sc, DgnElementBuffer& buffer,
                                  std::uint32_t fileSize) {
    const DgnHandle file = sc.fileHandle;
    // A reference pass ends at an element's edge once the read's drawing budget is spent;
    // the master's own elements go on (what amplifies checks the budget itself).
    const bool reference = pass_->IsReference();
    const CDgnScaleContext& root = sc.RootContext();
    bool stop = false;
    while (!stop) {
        if (reference && root.drawWork >= drawBudget) {
            CountOmission(omitted.referenceAttachments);
            break;
        }
        const int words = elements.ReadElement(file, buffer);
        if (words == 0) break;
        ++state.elementCount;
        const DgnElementView element = buffer.View(words);

        if (element.IsDeleted() || element.Class() == DGN_CLASS_LINEAR_PATTERNED) {
            // A passed-over shared-cell definition takes its components with it.
            if (element.Type() == DGN_TYPE_SHARED_CELL_DEF)
                elements.SkipCellComponents(file, element.CellExtentWords() - words);
            continue;
        }

        if (static_cast<unsigned>(state.elementCount) % DGN_PROGRESS_INTERVAL == 0) {
            const std::uint32_t position = elements.Position(file);
            if (callback->Progress(ProgressPercent(position, fileSize)) != 0)
                stop = stopRequested = true;
        }

        // Rasters are placed at the callback by their corners in the master's units, which
        // a reference's placement (turned, scaled, clipped) cannot give: a reference's
        // images and raster attachments are passed over rather than drawn out of place.
        if (reference && IsRasterType(element.Type())) continue;

        ApplyElementSymbology(sc, element.Level(), element.Symbology());
        const int result = DispatchElement(sc, buffer, words);
        if (result < 0) {
            elements.PassRequestedBody();
            return result;
        }
    }
    elements.PassRequestedBody(); // what the last element took with it
    return 0;
}

void CDgnParser::OpenDesignFont() {
    char resolved[DGN_MAX_PATH] = {};
    const int answer = callback->ResolveFontPath("FONT.RSC", resolved);
    resolved[DGN_MAX_PATH - 1] = '\0';
    if (answer == DGN_PATH_USE_INPUT)
        fontSource.usable = OpenFontResource("FONT.RSC") ? 1 : 0;
    else if (answer == DGN_PATH_USE_OUTPUT)
        fontSource.usable = OpenFontResource(resolved) ? 1 : 0;
}
