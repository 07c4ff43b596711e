/*
 * Routes the global operator new and operator delete through Allocate and Release, which wrap
 * malloc and free and keep three process-wide atomic counters. Both sides measure a block with
 * malloc_usable_size, so freeing takes off the figure that allocating added. Heap() loads the
 * counters one after another, so its figures may not belong to one instant while other threads
 * allocate.
 */
#include "alloc_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> g_allocations{0};
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void* Allocate(std::size_t size) noexcept {
    // malloc(0) may return null, which operator new would report as std::bad_alloc.
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr) return nullptr;
    ++g_allocations;
    const long long live = g_live += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once a peak at least this high is stored.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void Release(void* p) noexcept {
    if (p == nullptr) return;
    g_live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

namespace bench {

HeapCounts Heap() {
    return {g_allocations.load(), g_live.load(), g_peak.load()};
}

void ResetHeapPeak() {
    g_peak = g_live.load();
}

} // namespace bench

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
