// The stores of one design file, and setting them aside around a reference pass.
#include "file_stores.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "dgn_parser.h"

DgnFileStores::~DgnFileStores() {
    FreeAssocRecords();
}

void DgnFileStores::Swap(DgnFileStores& other) noexcept {
    std::swap(assocHead, other.assocHead);
    std::swap(assocTail, other.assocTail);
    std::swap(assocCount, other.assocCount);
    assocIndex.swap(other.assocIndex);
    std::swap(assocIndexUsed, other.assocIndexUsed);
    std::swap(sharedCellCount, other.sharedCellCount);
    std::swap(sharedCellCapacity, other.sharedCellCapacity);
    sharedCells.swap(other.sharedCells);
    sharedCellIndex.swap(other.sharedCellIndex);
    std::swap(sharedCellBytes, other.sharedCellBytes);
    nestedCopy.swap(other.nestedCopy);
    std::swap(nestedOffset, other.nestedOffset);
    std::swap(nestedElement, other.nestedElement);
    std::swap(deferredDimensions, other.deferredDimensions);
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

CDgnFileScope::CDgnFileScope(CDgnParser& parser) : parser_(parser) {
    parser_.stores.Swap(saved_);
}

CDgnFileScope::~CDgnFileScope() {
    parser_.stores.Swap(saved_); // saved_ now holds the file's own stores, released with it
}
