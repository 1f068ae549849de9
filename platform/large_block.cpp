#include "platform/large_block.h"

#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tovlin {

namespace {

// The size of a huge page on x86-64 and arm64 Linux; blocks from this size
// up are aligned to it so that the system can map them with huge pages.
constexpr std::size_t kHugePage = 2u << 20;

}  // namespace

void LargeBlockDeleter::operator()(char* block) const noexcept { std::free(block); }

LargeBlock AllocateLargeBlock(std::size_t size) {
    if (size == 0) size = 1;
#ifdef __linux__
    if (size >= kHugePage) {
        void* p = nullptr;
        if (posix_memalign(&p, kHugePage, size) != 0) throw std::bad_alloc();
        // Only advice: where huge pages are off, the block works the same.
        madvise(p, size, MADV_HUGEPAGE);
        return LargeBlock(static_cast<char*>(p));
    }
#endif
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return LargeBlock(static_cast<char*>(p));
}

}  // namespace tovlin
