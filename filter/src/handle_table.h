// Handles the callback issues for the objects it owns. A handle carries its table's kind
// in the top four bits and its slot number + 1 below, so 0 is never issued, a handle of
// one table is unknown to every other, and a slot is never reused: a handle stays unique
// for the life of its table, and one that was closed stays unknown.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "dgn/parser_callback.h"

enum class HandleKind : std::uint32_t { File = 1, Block = 2, Raster = 3 };

template <class Entry> class HandleTable {
public:
    explicit HandleTable(HandleKind kind) : tag_(static_cast<std::uint32_t>(kind) << kSlotBits) {}

    // The new entry's handle, or 0 when the table is full. Throws std::bad_alloc.
    DgnHandle Add(Entry entry) {
        if (entries_.size() >= kMaxSlots) return 0;
        entries_.push_back(std::move(entry));
        return tag_ | static_cast<std::uint32_t>(entries_.size());
    }

    // The entry a handle names, or null for 0, a handle of another table or one never issued.
    Entry* Find(DgnHandle handle) {
        if ((handle & ~kSlotMask) != tag_) return nullptr;
        const std::uint32_t slot = handle & kSlotMask;
        if (slot == 0 || slot > entries_.size()) return nullptr;
        return &entries_[slot - 1];
    }
    const Entry* Find(DgnHandle handle) const {
        return const_cast<HandleTable*>(this)->Find(handle);
    }

private:
    static constexpr int kSlotBits = 28;
    static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr std::size_t kMaxSlots = kSlotMask;

    std::uint32_t tag_;
    std::vector<Entry> entries_;
};
