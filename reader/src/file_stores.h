// The stores one design file fills and only its own elements may look in: the association
// table (elements by association ID), the shared-cell definitions (by name) and the
// dimensions waiting for the end of the file's pass. IDs and names belong to the file
// that wrote them: a reference file's instance must not be drawn from a master's
// definition of the same name, nor a master's dimension hang on a reference's element
// that happens to carry its ID. The parser holds the design's; a reference pass holds its
// file's own, released when the pass ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dgn_records.h"

struct DgnFileStores {
    DgnFileStores() = default;
    ~DgnFileStores();
    DgnFileStores(const DgnFileStores&) = delete;
    DgnFileStores& operator=(const DgnFileStores&) = delete;

    // Releases every association record and empties the table and its index.
    void FreeAssocRecords();
    // Releases every shared-cell definition; the table keeps its capacity.
    void FreeSharedCells();
    // Drops every dimension still waiting.
    void FreeDeferredDimensions();

    // Association table, newest last, records allocated with std::malloc. The index is an
    // open-addressing hash table (a power of two in size, at most half full) from
    // association ID to the oldest record of that ID.
    DgnAssocRecord* assocHead = nullptr;
    DgnAssocRecord* assocTail = nullptr;
    std::int32_t assocCount = 0;
    std::vector<DgnAssocRecord*> assocIndex;
    std::size_t assocIndexUsed = 0;

    // Shared-cell definitions (sharedCellCapacity entries, sharedCellCount filled), found
    // by name through an index of their stored names, first stored first; sharedCellBytes
    // is what they hold together. The table grows by DGN_SHARED_CELL_STEP entries when
    // full; a reference file's starts empty.
    std::int32_t sharedCellCount = 0;
    std::int32_t sharedCellCapacity = 0;
    std::vector<std::unique_ptr<DgnStoredCell>> sharedCells;
    std::unordered_map<std::string_view, std::int32_t> sharedCellIndex;
    std::uint64_t sharedCellBytes = 0;
    // A definition followed at once by another sends the read back to that one: the copy
    // it was met in, where it starts there, and the number the read gives it.
    std::shared_ptr<const std::vector<std::uint8_t>> nestedCopy;
    std::size_t nestedOffset = 0;
    std::int32_t nestedElement = -1;

    // Copies of dimension elements (DGN_ELEMENT_BUFFER_BYTES each) waiting for the end of
    // the file's pass.
    std::unique_ptr<std::uint8_t[]> deferredDimensions[DGN_MAX_DEFERRED_DIMENSIONS];
};
