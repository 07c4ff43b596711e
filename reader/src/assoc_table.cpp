// The association table: one record per element that carries an association ID, with its
// type and key points. Records are kept in the order they were added. A lookup tries the
// newest record first and otherwise answers the oldest record of the ID; a hash index
// from ID to that oldest record gives the answer in constant time, however many records a
// file brings.
#include <cstdlib>
#include <new>

#include "dgn_parser.h"

namespace {

// A record holds at most this many key points (more than any element can carry).
constexpr std::uint32_t kMaxAssocPoints = 1u << 20;
// A power of two, and the index only ever doubles, so size minus 1 is always a valid bit mask for
// Slot.
constexpr std::size_t kFirstIndexSize = 64;

// Mixes the ID and keeps the bits under the mask. With 64 slots (mask 63), ID 1 gives 0x9E3779B1,
// whose low six bits are slot 49.
std::size_t Slot(std::uint32_t id, std::size_t mask) {
    return static_cast<std::size_t>((id * 0x9E3779B1u) ^ (id >> 16)) & mask;
}

} // namespace

// Puts the record and its 3 * n coordinates in one malloc block and links it at the tail. The
// coordinates are left for the caller to fill, and null comes back with the list unchanged.
DgnAssocRecord* CDgnParser::NewAssocRecord(std::uint32_t n) {
    if (n > kMaxAssocPoints || pass_->stores->assocCount == INT32_MAX) return nullptr;
    const std::size_t bytes = sizeof(DgnAssocRecord) + std::size_t{3} * n * sizeof(std::int32_t);
    void* memory = std::malloc(bytes);
    if (memory == nullptr) return nullptr;
    auto* record = new (memory) DgnAssocRecord{};
    record->next = nullptr;
    if (pass_->stores->assocTail == nullptr)
        pass_->stores->assocHead = record;
    else
        pass_->stores->assocTail->next = record;
    pass_->stores->assocTail = record;
    ++pass_->stores->assocCount;
    return record;
}

// Makes room for one more ID while keeping the index at most half full, so every probe loop meets
// an empty slot and ends. With 64 slots the 32nd ID still fits (32 * 2 = 64); the next one doubles
// the index to 128.
bool CDgnParser::ReserveAssocIndex() {
    if ((pass_->stores->assocIndexUsed + 1) * 2 <= pass_->stores->assocIndex.size()) return true;
    try {
        std::vector<DgnAssocRecord*> grown(pass_->stores->assocIndex.empty()
                                               ? kFirstIndexSize
                                               : pass_->stores->assocIndex.size() * 2);
        const std::size_t mask = grown.size() - 1;
        for (DgnAssocRecord* r : pass_->stores->assocIndex) {
            if (r == nullptr) continue;
            std::size_t i = Slot(r->assocId, mask);
            // Indexed IDs are distinct, so rehashing looks only for a free slot and compares
            // nothing.
            while (grown[i] != nullptr)
                i = (i + 1) & mask;
            grown[i] = r;
        }
        // Swapped in only once complete, so a failed allocation leaves the old index usable.
        pass_->stores->assocIndex.swap(grown);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Needs a successful ReserveAssocIndex first: on an empty index the mask would wrap and the probe
// would read out of bounds.
void CDgnParser::IndexAssocRecord(DgnAssocRecord* record) {
    const std::size_t mask = pass_->stores->assocIndex.size() - 1;
    std::size_t i = Slot(record->assocId, mask);
    while (pass_->stores->assocIndex[i] != nullptr &&
           pass_->stores->assocIndex[i]->assocId != record->assocId)
        i = (i + 1) & mask;
    if (pass_->stores->assocIndex[i] != nullptr) return; // the oldest record of an ID stays indexed
    ++pass_->stores->assocIndexUsed;
    pass_->stores->assocIndex[i] = record;
}

// Index room is reserved before the record is linked, so no failure can leave a listed record that
// the index misses. The ID must be set before IndexAssocRecord hashes it.
DgnAssocRecord* CDgnParser::AddAssocRecord(std::uint32_t id, std::uint32_t type, int n) {
    if (n < 0 || !ReserveAssocIndex()) return nullptr;
    DgnAssocRecord* record = NewAssocRecord(static_cast<std::uint32_t>(n));
    if (record == nullptr) return nullptr;
    record->elementType = type;
    record->assocId = id;
    record->pointCount = static_cast<std::uint32_t>(n);
    IndexAssocRecord(record);
    return record;
}

int CDgnParser::AddAssocRecord2D(std::uint32_t id, std::uint32_t type, int n,
                                 const std::int32_t* points) {
    if (n > 0 && points == nullptr) return 0;
    DgnAssocRecord* record = AddAssocRecord(id, type, n);
    if (record == nullptr) return 0;
    std::int32_t* out = record->points;
    for (int i = 0; i < n; ++i) {
        out[3 * i] = points[2 * i];
        out[3 * i + 1] = points[2 * i + 1];
        out[3 * i + 2] = 0;
    }
    return 1;
}

int CDgnParser::AddAssocRecord3D(std::uint32_t id, std::uint32_t type, int n,
                                 const std::int32_t* points) {
    if (n > 0 && points == nullptr) return 0;
    DgnAssocRecord* record = AddAssocRecord(id, type, n);
    if (record == nullptr) return 0;
    std::int32_t* out = record->points;
    // NewAssocRecord has capped n at 1,048,576, so 3 * n stays far inside an int.
    for (int i = 0; i < 3 * n; ++i)
        out[i] = points[i];
    return 1;
}

// Answers 1 when found, otherwise 0 with the outputs untouched. The points handed back lie inside
// the record itself and are not a copy.
int CDgnParser::FindAssocRecord(std::uint32_t id, std::uint32_t* pointCount,
                                const std::int32_t** points, std::uint32_t* elementType) const {
    const DgnAssocRecord* found = nullptr;
    // If ID 7 is added twice, a lookup gets the second record until another ID is added, and the
    // first from then on.
    if (pass_->stores->assocTail != nullptr && pass_->stores->assocTail->assocId == id) {
        found = pass_->stores->assocTail;
    } else if (!pass_->stores->assocIndex.empty()) {
        const std::size_t mask = pass_->stores->assocIndex.size() - 1;
        for (std::size_t i = Slot(id, mask); pass_->stores->assocIndex[i] != nullptr;
             i = (i + 1) & mask)
            if (pass_->stores->assocIndex[i]->assocId == id) {
                found = pass_->stores->assocIndex[i];
                break;
            }
    }
    if (found == nullptr) return 0;
    if (pointCount) *pointCount = found->pointCount;
    if (points) *points = found->points;
    if (elementType) *elementType = found->elementType;
    return 1;
}

int CDgnParser::FreeAssocRecords() {
    pass_->stores->FreeAssocRecords();
    return 1;
}
