#pragma once
// Scratch spaces in memory for the error store, one of which fails on demand.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "platform/io.h"
#include "platform/scratch_file.h"

namespace tovlin::test {

/// Scratch space in memory; appends fail once `failFrom` bytes would be
/// passed, as a full disk fails them.
class MemoryScratch : public ScratchSpace {
public:
    explicit MemoryScratch(std::uint64_t failFrom = std::numeric_limits<std::uint64_t>::max()) : m_failFrom(failFrom) {}
    void Append(const char* data, std::size_t size) override {
        if (m_bytes.size() + size > m_failFrom) throw IoError("no space left", 28);
        m_bytes.append(data, size);
    }
    void ReadAt(std::uint64_t offset, char* buf, std::size_t size) const override {
        if (offset + size > m_bytes.size()) throw IoError("read past the end");
        m_bytes.copy(buf, size, static_cast<std::size_t>(offset));
    }
    std::uint64_t Size() const override { return m_bytes.size(); }

private:
    std::uint64_t m_failFrom;
    std::string m_bytes;
};

/// A factory of MemoryScratch spaces that fail from `failFrom` bytes on.
inline ScratchFactory MemoryScratchFactory(std::uint64_t failFrom = std::numeric_limits<std::uint64_t>::max()) {
    return [failFrom] { return std::make_unique<MemoryScratch>(failFrom); };
}

}  // namespace tovlin::test
