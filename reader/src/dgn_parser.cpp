// Construction, destruction, the per-read reset and the queries of the reader context.
#include "dgn_parser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Sets up the reader context, returns it to defaults for a read, and answers queries from what a
// read left in its fields. The standing pass is built last because it is handed the symbology, the
// stores and the depth-zero area, which must exist by then. The queries copy into the caller's
// storage, so no pointer into the context is given out.
CDgnParser::CDgnParser() {
    designStores.sharedCellCapacity = DGN_SHARED_CELL_STEP;
    designStores.sharedCells.resize(DGN_SHARED_CELL_STEP);
    areas.emplace_back(new DgnAreaState());
    areas[0]->holeRingCapacity = DGN_HOLE_RING_STEP;
    areas[0]->holeRingSizes.assign(DGN_HOLE_RING_STEP, 0);
    standing.reset(new CDgnPass(*this, designSymbology, designStores, *areas[0]));
}

// Areas are made on demand and kept for reuse: asking for depth 2 when only depth 0 exists adds
// two. Each is held by pointer, so growing the list does not move earlier areas. Null means memory
// ran out.
DgnAreaState* CDgnParser::AreaAt(unsigned depth) {
    try {
        while (areas.size() <= depth)
            areas.emplace_back(new DgnAreaState());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return areas[depth].get();
}

CDgnParser::~CDgnParser() = default;

void CDgnParser::ResetForFile() {
    std::memcpy(design.colorTable, kDgnDefaultColorTable, sizeof design.colorTable);
    designSymbology.on = 0;
    designSymbology.weightOverride = designSymbology.styleOverride = 0;
    designSymbology.colorOverride = 0;
    state.elementCount = 0;
    for (int i = 0; i < DGN_LEVEL_COUNT; ++i) {
        std::snprintf(levelNames[i], sizeof levelNames[i], "Level %d", i + 1);
        levelDisplay[i] = 1;
    }
    // A parser reads once, but a second read must neither leak nor find the first
    // read's definitions: release them rather than dropping the pointers.
    pass_->stores->FreeSharedCells();
    elements.Reset();
    sharedCellDepth = 0;
    sharedCellBudget = DGN_SHARED_CELL_WORD_BUDGET;
    FreeFonts();
    state.bsplineOrder = 0;
    // ReadDesignHeader ignores a header once this is set; clearing it lets the new read take its
    // units, with 1.0 standing until then.
    design.headerRead = 0;
    design.uorPerMaster = design.uorPerSub = design.subPerMaster = 1.0;
    fontSource.format = 1;
    area->Clear(); // no complex shape, no hole group, no ring left by an earlier pass
    image.block = 0;
    fontSource.usable = 0;
    pass_->stores->FreeDeferredDimensions();
    design.showConstructions = design.showDimensions = design.showPatterns = 1;
    referencesFollowed = 0;
    drawBudget = DGN_DRAW_BUDGET_FLOOR;
    budgetedFiles.clear();
    omitted = {};
    stopRequested = false;
}

// A view beyond DGN_MAX_VIEWS is dropped, still answering 0.
int CDgnParser::AddView(const char* name, const double matrix[9]) {
    if (viewCount >= DGN_MAX_VIEWS) return 0;
    DgnView& view = views[viewCount++];
    std::snprintf(view.name, sizeof view.name, "%s", name ? name : "");
    std::copy(matrix, matrix + 9, view.matrix);
    return 0;
}

// An index out of range leaves the output untouched yet answers 0, so DgnGetView checks the index
// first.
int CDgnParser::GetView(int index, DgnView* out) const {
    if (index >= 0 && index < viewCount) *out = views[index];
    return 0;
}

int CDgnParser::GetColorTable(DgnColor* out, int count) const {
    // A count of 300 copies 256 entries, and a negative one copies none.
    std::copy(design.colorTable, design.colorTable + std::clamp(count, 0, 256), out);
    return 0;
}

int CDgnParser::GetLevel(int index, char* name, int* display, std::uint32_t* rgb) const {
    // Copies the full fixed width, so the caller's buffer must hold DGN_LEVEL_NAME_CHARS; the
    // index must already be checked, as DgnGetLevel does.
    std::memcpy(name, levelNames[index], DGN_LEVEL_NAME_CHARS);
    name[DGN_LEVEL_NAME_CHARS - 1] = '\0';
    *display = levelDisplay[index] ? 1 : 0;
    *rgb = 0;
    if (index < 63 && designSymbology.on && designSymbology.colorOverride) {
        // Bits 8 to 15 pick the palette entry: 0x0300 gives entry 3. Red lands in the low byte.
        const DgnColor& c = design.colorTable[(designSymbology.words[index] >> 8) & 0xFF];
        *rgb = c.red + c.green * 256u + c.blue * 65536u;
    }
    return 0;
}

int CDgnParser::GetRasterRef(int index, DgnRasterRef* out) const {
    if (index >= 0 && index < rasterRefCount) *out = rasterRefs[index];
    return 0;
}
