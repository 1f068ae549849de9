#pragma once
/// Memory for large blocks that are filled once and kept (the stored errors
/// of a scan). Where the system offers it, a block of a few megabytes is
/// backed by huge pages: filling it then costs one page fault per 2 MB
/// instead of one per 4 KB, which matters when a scan stores gigabytes.

#include <cstddef>
#include <memory>

namespace tovlin {

/// Frees a block from AllocateLargeBlock.
struct LargeBlockDeleter {
    void operator()(char* block) const noexcept;
};

using LargeBlock = std::unique_ptr<char[], LargeBlockDeleter>;

/// A block of `size` bytes, uninitialised; throws std::bad_alloc when the
/// memory cannot be had.
LargeBlock AllocateLargeBlock(std::size_t size);

}  // namespace tovlin
