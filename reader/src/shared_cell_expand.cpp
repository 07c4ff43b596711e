// Shared-cell instances: the stored components of a definition, drawn from memory through
// a context of the instance's own (origin, matrix, colour lock) into a block of its own,
// with the pen state the instance's overrides leave to them. Instances nest.
#include <new>

#include "dgn_parser.h"
#include "dispatch_table.h"
#include "layout_shared_cell.h"

namespace {

// The instances being expanded, counted while one is.
class CExpansionDepth {
public:
    explicit CExpansionDepth(int& depth) : depth_(depth) { ++depth_; }
    ~CExpansionDepth() { --depth_; }
    CExpansionDepth(const CExpansionDepth&) = delete;
    CExpansionDepth& operator=(const CExpansionDepth&) = delete;

private:
    int& depth_;
};

// The definition element of a stored definition (its components follow it).
DgnElementView DefinitionElement(const DgnStoredCell& cell) {
    const std::uint8_t* bytes = cell.Data();
    const unsigned words =
        DgnElementHeader::FromWords(dgn::Word(bytes), dgn::Word(bytes + 2)).TotalWords();
    return DgnElementView(bytes, words, words);
}

} // namespace

HRESULT CDgnParser::ResolveInstanceOrigin(const DgnElementView& e, std::int32_t origin[3]) const {
    if (e.Byte(layoutcell::kOriginKindTop) != layoutcell::kOriginKindKeyPoint) return E_FAIL;
    const auto id = static_cast<std::uint32_t>(e.Int32LEAt(layoutcell::kOriginAssocId));
    std::uint32_t count = 0;
    const std::int32_t* points = nullptr;
    if (!FindAssocRecord(id, &count, &points, nullptr) || count == 0) return E_FAIL;
    std::uint32_t k = std::uint32_t{e.WordAt(layoutcell::kOriginKeyPoint)} +
                      e.WordAt(layoutcell::kOriginKeyPoint + 2);
    if (k >= count) k = count - 1; // past the key points: the last one
    for (int i = 0; i < 3; ++i)
        origin[i] = points[3 * k + i];
    return S_OK;
}

int CDgnParser::ExpandSharedCell(CDgnScaleContext& sc, const DgnElementView& e) {
    char name[DGN_SHARED_CELL_NAME_CHARS + 1];
    const std::size_t nameLength = ReadSharedCellName(e, name);
    const DgnStoredCell* definition = nullptr;
    if (FindSharedCellDef(std::string_view(name, nameLength), &definition) != S_OK) return 1;
    // An instance its model places walks its nesting on a word budget of its own.
    if (sharedCellDepth == 0) sharedCellBudget = DGN_SHARED_CELL_WORD_BUDGET;
    if (sharedCellDepth >= DGN_MAX_SHARED_CELL_DEPTH || sharedCellBudget <= 0 ||
        DrawingBudgetSpent(sc)) {
        CountOmission(omitted.sharedCellInstances);
        return 1;
    }

    // Each depth decodes its components in a buffer of its own, made once per read.
    const auto depth = static_cast<std::size_t>(sharedCellDepth);
    if (componentBuffers.size() <= depth) {
        std::unique_ptr<DgnElementBuffer> buffer(new (std::nothrow) DgnElementBuffer());
        if (!buffer) return E_OUTOFMEMORY;
        try {
            componentBuffers.push_back(std::move(buffer));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    DgnElementBuffer& component = *componentBuffers[depth];

    CDgnScaleContext& root = sc.Root();
    root.drawWork += DGN_INSTANCE_WORK;
    // The instance's pass: its own context under sc and areas, the outer model's pen
    // state in force; the outer model's are as they were when it ends.
    DgnAreaState* const area = AreaAt(pass_->Depth() + 1);
    if (area == nullptr) return E_OUTOFMEMORY;
    CDgnPass pass(*this, DgnPassKind::Instance, sc, *area);
    CDgnScaleContext& child = pass.sc;
    child.is3D = sc.is3D;
    child.fileHandle = 0; // the components come from memory: no file is read for them
    if (FAILED(callback->BeginBlock(&child.block, 1, name, nullptr))) return E_FAIL;

    const DgnElementView def = DefinitionElement(*definition);
    for (int i = 0; i < 3; ++i)
        child.origin[i] = def.Int32LEAt(layoutcell::kDefinitionOrigin + 4 * i);
    const std::uint16_t flags = e.Word(layoutcell::kFlagsWord);
    std::int32_t at[3];
    if (flags & layoutcell::kAssociativeOrigin) {
        if (ResolveInstanceOrigin(e, at) != S_OK) {
            callback->EndBlock(child.block);
            return 1;
        }
    } else {
        for (int i = 0; i < 3; ++i)
            at[i] = e.Int32LEAt(layoutcell::kOrigin + 4 * i);
    }
    for (int i = 0; i < 3; ++i)
        child.offset[i] = at[i];
    const auto id = static_cast<std::uint32_t>(e.Int32LEAt(layoutcell::kAssocId));
    if (id != 0) AddAssocRecord3D(id, DGN_TYPE_SHARED_CELL, 1, at);

    child.scale = 1.0; // the matrix carries the scale
    if (flags & layoutcell::kColorOverride) {
        const unsigned color = (e.Symbology() >> 8) & 0xFFu;
        SetFillColor(child, color, e.Level());
        SetLineColor(child, color, e.Level());
        child.SetColorLocked(true);
    }
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (sc.is3D) {
        for (int i = 0; i < 9; ++i)
            m[i] = e.DoubleAt(layoutcell::kMatrix + 8 * i);
    } else {
        const int slots[4] = {0, 1, 3, 4};
        for (int i = 0; i < 4; ++i)
            m[slots[i]] = e.DoubleAt(layoutcell::kMatrix + 8 * i);
    }
    child.SetMatrix(m);

    {
        pass.Start();
        CExpansionDepth deeper(sharedCellDepth);
        const std::uint8_t* components = definition->Data() + def.ByteCount();
        DgnElementWalk walk(components, definition->Size() - def.ByteCount());
        std::size_t offset = 0;
        DgnElementHeader header{};
        // A component that would run past the definition's end ends the walk; a spent
        // budget ends it at a component's edge.
        while (walk.Next(&offset, &header)) {
            if (sharedCellBudget <= 0 || root.drawWork >= drawBudget) {
                CountOmission(omitted.sharedCellInstances);
                break;
            }
            sharedCellBudget -= header.TotalWords();
            root.drawWork += 1 + header.TotalWords() / DGN_COMPONENT_WORDS_PER_WORK;
            component.Load(components + offset, header.TotalWords());
            DrawSharedCellComponent(child, component, header.TotalWords(), e);
        }
    }
    callback->EndBlock(child.block);
    return 0;
}

void CDgnParser::DrawSharedCellComponent(CDgnScaleContext& child, DgnElementBuffer& component,
                                         unsigned words, const DgnElementView& instance) {
    const DgnElementView c = component.View(static_cast<int>(words));
    const std::uint16_t flags = instance.Word(layoutcell::kFlagsWord);
    const std::uint16_t symbology = c.Symbology();
    const unsigned level = c.Level();
    if (!(flags & layoutcell::kLevelOverride)) SetLevel(child, level);
    if (!(flags & layoutcell::kWeightOverride)) SetLineWeight(child, (symbology >> 3) & 0x1F);
    if (!(flags & layoutcell::kStyleOverride)) SetLineStyle(child, symbology & 7u);
    if (!(flags & layoutcell::kColorOverride)) {
        const unsigned colorLevel = (flags & layoutcell::kLevelOverride) ? instance.Level() : level;
        SetLineColor(child, (symbology >> 8) & 0xFFu, colorLevel);
        SetFillColor(child, (symbology >> 8) & 0xFFu, colorLevel);
    }
    const unsigned cls = c.Class();
    if ((cls == DGN_CLASS_CONSTRUCTION && !design.showConstructions) ||
        (cls == DGN_CLASS_PATTERN && !design.showPatterns))
        return; // its pen state is sent all the same

    const DgnHandlerRow& row = DgnHandlersOf(c.Type());
    if (!row.instanceComponent) return; // not drawn in an instance
    // Under a colour override a text is drawn in the instance's colour.
    if (c.Type() == DGN_TYPE_TEXT && (flags & layoutcell::kColorOverride) &&
        c.Has(2 * DGN_WORD_SYMBOLOGY + 1, 1))
        component.bytes[2 * DGN_WORD_SYMBOLOGY + 1] = instance.Byte(2 * DGN_WORD_SYMBOLOGY + 1);
    const DgnHandlerRow::Handler decode = row.For(child.is3D != 0);
    if (decode != nullptr) (this->*decode)(child, c); // what a component draws is not passed on
}
