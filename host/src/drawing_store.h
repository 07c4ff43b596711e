// What a vector block keeps of its drawing calls: per call a packed run of bytes (the
// method with its fill flag, then its fixed numbers as variable-length integers, a 2-D
// line's ends as differences from the end of the line before, its start left out when it
// starts there, as a text's strokes mostly do), and the arrays of a call
// (points, ring counts, 3-D points, string characters) in flat arrays of LONGs, doubles
// and characters. Text is made only when a tree is printed or the calls are asked for as
// text.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host_object.h"

namespace vnhost::detail {

class Printer;

// An array that grows by chunks and never moves what it holds: each run of values appended
// at once lies in one chunk, and is read back by the same rule in the same order. Chunks
// double from a small first one up to a cap, so a block of a few calls stays small and a
// large one carries at most one chunk of room it does not use.
template <class T> class ChunkedArray {
public:
    static constexpr std::size_t kFirstChunk = 256;
    static constexpr std::size_t kLargestChunk = std::size_t(1) << 20;

    struct Mark {
        std::size_t chunks = 0;
        std::size_t lastSize = 0;
    };

    // Room for n values in one run (none for 0); throws std::bad_alloc.
    T* Append(std::size_t n) {
        if (n == 0) return nullptr;
        if (chunks_.empty() || chunks_.back().capacity - chunks_.back().size < n) {
            std::size_t capacity = chunks_.empty() ? kFirstChunk : chunks_.back().capacity * 2;
            if (capacity > kLargestChunk) capacity = kLargestChunk;
            if (capacity < n) capacity = n;
            Chunk chunk;
            chunk.data.reset(new T[capacity]);
            chunk.capacity = capacity;
            chunks_.push_back(std::move(chunk));
        }
        Chunk& last = chunks_.back();
        T* run = last.data.get() + last.size;
        last.size += n;
        return run;
    }

    // Gives back the last `n` values of the run appended last (a run is written into room
    // reserved for its longest form).
    void Unappend(std::size_t n) { chunks_.back().size -= n; }

    // The run that starts at (*chunk, *offset), for a reader that knows its length only
    // once it has read it: the caller moves *offset past what it read. Only for arrays
    // whose runs are never empty.
    const T* Next(std::size_t* chunk, std::size_t* offset) const {
        if (*offset == chunks_[*chunk].size) {
            ++*chunk;
            *offset = 0;
        }
        return chunks_[*chunk].data.get() + *offset;
    }

    // The run of n values at (*chunk, *offset), as Append laid it out; moves past it. An
    // empty run is not null.
    const T* Read(std::size_t* chunk, std::size_t* offset, std::size_t n) const {
        static const T kNone[1] = {};
        if (n == 0) return kNone;
        if (*offset + n > chunks_[*chunk].size) {
            ++*chunk;
            *offset = 0;
        }
        const T* run = chunks_[*chunk].data.get() + *offset;
        *offset += n;
        return run;
    }

    // Where a reader of the runs appended next starts: a cursor for Next and Read.
    void ReaderAtEnd(std::size_t* chunk, std::size_t* offset) const {
        *chunk = chunks_.empty() ? 0 : chunks_.size() - 1;
        *offset = chunks_.empty() ? 0 : chunks_.back().size;
    }

    // Where the array ends now, and a return to it (what was appended since is dropped).
    Mark End() const { return {chunks_.size(), chunks_.empty() ? 0 : chunks_.back().size}; }
    void Truncate(const Mark& mark) {
        chunks_.resize(mark.chunks);
        if (!chunks_.empty()) chunks_.back().size = mark.lastSize;
    }

private:
    struct Chunk {
        std::unique_ptr<T[]> data;
        std::size_t size = 0;
        std::size_t capacity = 0;
    };
    std::vector<Chunk> chunks_;
};

// The arguments of a call as the journal writes them.
void Describe(const DrawingCall& call, ArgList* args);

class DrawingStore {
public:
    // Keeps a copy of the call (whose counts the caller has checked); E_OUTOFMEMORY, with
    // nothing kept, when there is no room for it. While the drawing is not kept
    // (KeepDrawing(false)) it keeps nothing but still reads every array of the call.
    HRESULT Add(const DrawingCall& call);
    std::size_t Size() const { return count_; }

    // Reads the call at the iterator's cursor into it and moves the cursor past it.
    void Read(DrawingCalls::Iterator* it) const;
    // Puts the iterator on the first call of a segment (DrawingCalls::kSegmentCalls calls).
    void Seek(std::size_t segment, DrawingCalls::Iterator* it) const;

    // Every call as a line of text, or one line of counts per method.
    void Print(Printer& out) const;
    // The calls as text, made when first asked and kept (further calls are added to it).
    const std::vector<Primitive>& AsPrimitives() const;

private:
    // The packed run of a call into out (at most kMaxPacked bytes); its length.
    std::size_t Pack(const DrawingCall& call, std::uint8_t* out) const;
    void Store(const DrawingCall& call);

    ChunkedArray<std::uint8_t> packed_; // a run per call
    ChunkedArray<LONG> values_;         // 2-D points and ring counts
    ChunkedArray<DOUBLE> reals_;        // 3-D points
    ChunkedArray<OLECHAR> text_;
    LONG lineEnd_[2] = {0, 0}; // the end of the last 2-D line kept
    std::size_t count_ = 0;
    // Where each segment but the first starts: the readers' cursors and the line end then.
    struct SegmentStart {
        std::size_t cursor[8];
        LONG lineEnd[2];
    };
    std::vector<SegmentStart> segments_;
    mutable std::vector<Primitive> primitives_;
};

} // namespace vnhost::detail
