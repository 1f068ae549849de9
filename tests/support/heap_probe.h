#pragma once
// Watches the heap of the test program, whose operator new and delete are
// replaced (heap_probe.cpp) to count what passes through them.

#include <cstddef>

namespace tovlin::test {

/// Watches allocations from construction on; one at a time.
class HeapProbe {
public:
    HeapProbe();
    ~HeapProbe();
    HeapProbe(const HeapProbe&) = delete;
    HeapProbe& operator=(const HeapProbe&) = delete;

    /// The largest single allocation so far.
    std::size_t LargestAllocation() const;
    /// The most bytes live at once so far, beyond those live at the start.
    std::size_t PeakGrowth() const;
    /// Calls of operator new so far.
    std::size_t Allocations() const;
};

}  // namespace tovlin::test
