// The benchmarks' count of heap allocations: every operator new of the process is counted,
// with the bytes live and their peak, so a pass that allocates per element, or keeps more
// than it should, shows. The replaced operators live in alloc_counter.cpp, a translation
// unit of their own, so that no call site sees malloc paired with a delete.
#pragma once

#include <cstddef>

namespace bench {

struct HeapCounts {
    long long allocations = 0; // operator new calls
    long long liveBytes = 0;   // allocated and not yet freed
    long long peakBytes = 0;   // the most live at once since ResetHeapPeak
};

HeapCounts Heap();
// Starts a new peak from what is live now.
void ResetHeapPeak();

constexpr double kMiB = 1024.0 * 1024.0;

} // namespace bench
