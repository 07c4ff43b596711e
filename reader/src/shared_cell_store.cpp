// Shared-cell definitions: each is read once, with the components that follow it in the
// file, and kept in memory for the instances that name it.
#include <cstring>
#include <new>

#include "dgn_parser.h"
#include "layout_shared_cell.h"

namespace {

// The bytes of the leading elements that carry the complex bit: a definition's components,
// which the first element without it (or one the bytes cut short) ends.
std::size_t ComponentBytes(const std::uint8_t* bytes, std::size_t size) {
    DgnElementWalk walk(bytes, size);
    std::size_t offset = 0;
    std::size_t end = 0;
    DgnElementHeader header{};
    while (walk.Next(&offset, &header) && header.complex)
        end = walk.Position();
    return end;
}

} // namespace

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
    bool charged = true; // whether the store pays for the bytes the definition holds
    const std::uint8_t* components = nullptr;
    if (stores.nestedCopy && stores.nestedElement == elementCount &&
        size <= stores.nestedCopy->size() - stores.nestedOffset) {
        // Met again inside the copy of the definition before it: its words are there
        // already, exactly as in the file, so it shares them and the file passes on.
        cell->storage = stores.nestedCopy;
        cell->offset = stores.nestedOffset;
        charged = false;
        components = cell->Data() + words * 2;
        const DgnElementView next(components, static_cast<std::size_t>(rest), 0);
        if (rest > 0 && next.Type() != DGN_TYPE_SHARED_CELL_DEF)
            callback->SeekFile(sc.fileHandle, static_cast<std::int32_t>(restBytes), DGN_SEEK_CUR);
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
        std::uint8_t* read = copy->data() + words * 2;
        const unsigned got = ReadWords(sc.fileHandle, static_cast<unsigned>(rest), read);
        // Whatever its length claims, the definition ends at the first element that is no
        // component: the file goes back to it, and the read meets it as an element.
        const auto kept = static_cast<std::uint32_t>(ComponentBytes(read, got));
        const bool endOfDesign = kept + 2 <= got && dgn::Word(read + kept) == 0xFFFF;
        const bool noComponent = endOfDesign || (kept + 2 * DGN_HEADER_WORDS <= got &&
                                                 !(read[kept] & DGN_COMPLEX_BIT));
        if (got < restBytes && !noComponent)
            return 0; // cut short by the end of the file: the read goes on from there
        if (kept < restBytes) {
            callback->SeekFile(sc.fileHandle, -static_cast<std::int32_t>(got - kept),
                               DGN_SEEK_CUR);
            bytesConsumed -= got - kept;
            restBytes = kept;
            rest = kept / 2;
            size = static_cast<std::size_t>(words) * 2 + kept;
            copy->resize(size);
            copy->shrink_to_fit();
            read = copy->data() + words * 2;
        }
        cell->storage = std::move(copy);
        components = read;
    }
    cell->size = size;
    stores.nestedCopy.reset();

    // The store never holds more than the read has taken from its files; a shared copy
    // adds nothing to it.
    const bool fits = !charged || stores.sharedCellBytes + size <= bytesConsumed;

    // A definition followed at once by another one: the file goes back, so that the read
    // meets that definition as an element of its own (it then shares this copy). The copy
    // is kept as read.
    const DgnElementView next(components, static_cast<std::size_t>(rest), 0);
    if (rest > 0 && next.Type() == DGN_TYPE_SHARED_CELL_DEF) {
        if (charged) {
            callback->SeekFile(sc.fileHandle, -static_cast<std::int32_t>(restBytes), DGN_SEEK_CUR);
            bytesConsumed -= restBytes;
        }
        if (fits) {
            stores.nestedCopy = cell->storage;
            stores.nestedOffset = cell->offset + static_cast<std::size_t>(words) * 2;
            stores.nestedElement = elementCount + 1;
        }
    }

    cell->nameLength = ReadSharedCellName(e, cell->name);
    // Lookups take the first definition of a name, so a later one is never used.
    if (stores.sharedCellIndex.count(cell->Name()) != 0) return 0;
    if (!fits) return 0;
    try {
        if (stores.sharedCellCount >= stores.sharedCellCapacity) {
            stores.sharedCells.resize(static_cast<std::size_t>(stores.sharedCellCapacity) +
                                      DGN_SHARED_CELL_STEP);
            stores.sharedCellCapacity += DGN_SHARED_CELL_STEP;
        }
        stores.sharedCellIndex.emplace(cell->Name(), stores.sharedCellCount);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (charged) stores.sharedCellBytes += size;
    stores.sharedCells[static_cast<std::size_t>(stores.sharedCellCount++)] = std::move(cell);
    return 0;
}

HRESULT CDgnParser::FindSharedCellDef(std::string_view name,
                                      const DgnStoredCell** definition) const {
    const auto found = stores.sharedCellIndex.find(name);
    if (found == stores.sharedCellIndex.end()) return E_FAIL;
    *definition = stores.sharedCells[static_cast<std::size_t>(found->second)].get();
    return S_OK;
}
