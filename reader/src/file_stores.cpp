// The stores of one design file.
#include "file_stores.h"

#include <algorithm>
#include <cstdlib>

DgnFileStores::~DgnFileStores() {
    FreeAssocRecords();
}

void DgnFileStores::FreeAssocRecords() {
    // Iterative, so a table of any length is freed without deep recursion.
    DgnAssocRecord* record = assocHead;
    while (record != nullptr) {
        DgnAssocRecord* next = record->next;
        std::free(record);
        record = next;
    }
    assocHead = assocTail = nullptr;
    assocCount = 0;
    std::fill(assocIndex.begin(), assocIndex.end(), nullptr);
    assocIndexUsed = 0;
}

void DgnFileStores::FreeSharedCells() {
    for (auto& cell : sharedCells)
        cell.reset();
    sharedCellIndex.clear();
    sharedCellCount = 0;
    sharedCellBytes = 0;
    nestedCopy.reset();
    nestedElement = -1;
}

void DgnFileStores::FreeDeferredDimensions() {
    for (auto& dimension : deferredDimensions)
        dimension.reset();
}
