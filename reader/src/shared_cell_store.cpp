// Shared-cell definitions: each is read once, with the components that follow it in the
// file, and kept in memory for the instances that name it.
#include <cstring>
#include <new>

#include "dgn_parser.h"
#include "layout_shared_cell.h"

std::size_t CDgnParser::ReadSharedCellName(const DgnElementView& e,
                                           char (&out)[DGN_SHARED_CELL_NAME_CHARS + 1]) {
    std::size_t n = 0;
    while (n < DGN_SHARED_CELL_NAME_CHARS && e.Has(layoutcell::kName + n, 1)) {
        const std::uint8_t c = e.Byte(layoutcell::kName + n);
        if (c == 0) break;
        out[n++] = static_cast<char>(c);
    }
    out[n] = '\0';
    return n;
}

int CDgnParser::StoreSharedCellDef(CDgnScaleContext& sc, const DgnElementView& e) {
    if (e.Word(DGN_WORD_CELL_LENGTH) == 0) return 0; // an empty definition
    const long long words = e.DeclaredWords();
    const long long total = e.CellExtentWords();
    long long rest = total - words; // component words still in the file
    if (rest < 0) return 0;
    auto size = static_cast<std::size_t>(total) * 2;
    auto restBytes = static_cast<std::uint32_t>(rest * 2);

    std::unique_ptr<DgnStoredCell> cell(new (std::nothrow) DgnStoredCell());
    if (!cell) return E_OUTOFMEMORY;
    bool charged = true;     // whether the store pays for the bytes the definition holds
    std::uint32_t taken = 0; // bytes of the body read ahead that the read goes on behind
    const std::uint8_t* components = nullptr;
    if (pass_->stores->nestedCopy && pass_->stores->nestedElement == state.elementCount &&
        size <= pass_->stores->nestedCopy->size() - pass_->stores->nestedOffset) {
        // Met again inside the copy of the definition before it: its words are there
        // already, exactly as in the file, so it shares them and the file passes on.
        cell->storage = pass_->stores->nestedCopy;
        cell->offset = pass_->stores->nestedOffset;
        charged = false;
        components = cell->Data() + words * 2;
        const DgnElementView next(components, static_cast<std::size_t>(rest), 0);
        if (rest > 0 && next.Type() != DGN_TYPE_SHARED_CELL_DEF)
            elements.RequestSkip(sc.fileHandle, restBytes, false);
    } else {
        std::shared_ptr<std::vector<std::uint8_t>> copy;
        try {
            copy = std::make_shared<std::vector<std::uint8_t>>(size, 0);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // The element as the buffer holds it; words of an over-long one past the buffer
        // stay 0.
        std::memcpy(copy->data(), e.Data(), e.ByteCount());
        // The body the element reader hands over ends at the first element that is no
        // component, whatever the definition's length claims; the read meets that element
        // as one of its own.
        const DgnCellBody body =
            elements.ReadCellBody(sc.fileHandle, restBytes, copy->data() + words * 2);
        if (body.cutShort) {
            // Cut short by the end of the file: the read goes on from there.
            elements.RequestSkip(sc.fileHandle, body.read, true);
            return 0;
        }
        taken = body.size;
        if (body.size < restBytes) {
            restBytes = body.size;
            rest = body.size / 2;
            size = static_cast<std::size_t>(words) * 2 + body.size;
            copy->resize(size);
            copy->shrink_to_fit();
        }
        const std::uint8_t* read = copy->data() + words * 2;
        cell->storage = std::move(copy);
        components = read;
    }
    cell->size = size;
    pass_->stores->nestedCopy.reset();

    // The store never holds more than the read has taken from its files; a shared copy
    // adds nothing to it.
    const bool fits =
        !charged || pass_->stores->sharedCellBytes + size <= elements.BytesConsumed() + taken;

    // A definition followed at once by another one: the read does not take the body, so
    // that it meets that definition as an element of its own (it then shares this copy).
    // The copy is kept as read.
    const DgnElementView next(components, static_cast<std::size_t>(rest), 0);
    if (rest > 0 && next.Type() == DGN_TYPE_SHARED_CELL_DEF) {
        taken = 0; // the read meets it as an element of its own
        if (fits) {
            pass_->stores->nestedCopy = cell->storage;
            pass_->stores->nestedOffset = cell->offset + static_cast<std::size_t>(words) * 2;
            pass_->stores->nestedElement = state.elementCount + 1;
        }
    }

    if (taken > 0) elements.RequestSkip(sc.fileHandle, taken, true);

    cell->nameLength = ReadSharedCellName(e, cell->name);
    // Lookups take the first definition of a name, so a later one is never used.
    if (pass_->stores->sharedCellIndex.count(cell->Name()) != 0) return 0;
    if (!fits) return 0;
    try {
        if (pass_->stores->sharedCellCount >= pass_->stores->sharedCellCapacity) {
            pass_->stores->sharedCells.resize(
                static_cast<std::size_t>(pass_->stores->sharedCellCapacity) + DGN_SHARED_CELL_STEP);
            pass_->stores->sharedCellCapacity += DGN_SHARED_CELL_STEP;
        }
        pass_->stores->sharedCellIndex.emplace(cell->Name(), pass_->stores->sharedCellCount);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (charged) pass_->stores->sharedCellBytes += size;
    pass_->stores->sharedCells[static_cast<std::size_t>(pass_->stores->sharedCellCount++)] =
        std::move(cell);
    return 0;
}

HRESULT CDgnParser::FindSharedCellDef(std::string_view name,
                                      const DgnStoredCell** definition) const {
    const auto found = pass_->stores->sharedCellIndex.find(name);
    if (found == pass_->stores->sharedCellIndex.end()) return E_FAIL;
    *definition = pass_->stores->sharedCells[static_cast<std::size_t>(found->second)].get();
    return S_OK;
}
