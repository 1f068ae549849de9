#include "tests/support/heap_probe.h"

#include <cstdlib>
#include <new>

#include <malloc.h>  // malloc_usable_size, _msize

#ifdef _WIN32
// The Windows run time's name for the size of a block.
#define malloc_usable_size _msize
#endif

namespace {
bool g_watching = false;
std::size_t g_largest = 0;
std::size_t g_live = 0;  // bytes held by blocks from operator new
std::size_t g_liveAtStart = 0;
std::size_t g_peak = 0;
std::size_t g_allocations = 0;
}  // namespace

// Replaces operator new for the whole test program; it only forwards to malloc.
void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) throw std::bad_alloc();
    g_live += malloc_usable_size(p);
    if (g_watching) {
        ++g_allocations;
        if (size > g_largest) g_largest = size;
        if (g_live > g_peak) g_peak = g_live;
    }
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    g_live -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace tovlin::test {

HeapProbe::HeapProbe() {
    g_largest = 0;
    g_allocations = 0;
    g_liveAtStart = g_peak = g_live;
    g_watching = true;
}

HeapProbe::~HeapProbe() { g_watching = false; }

std::size_t HeapProbe::LargestAllocation() const { return g_largest; }

std::size_t HeapProbe::PeakGrowth() const { return g_peak - g_liveAtStart; }

std::size_t HeapProbe::Allocations() const { return g_allocations; }

}  // namespace tovlin::test
