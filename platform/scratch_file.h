#pragma once
/// Scratch space on disk for data that may outgrow memory (the faulty records
/// of a scan). The file is created in the user's temporary folder, for this
/// user only, and belongs to no name once created where the system allows
/// it (Linux: unlinked at once; Windows: deleted by the system when its last
/// handle closes), so no way out of the program leaves it behind.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tovlin {

/// Bytes appended at the end and read back from anywhere.
class ScratchSpace {
public:
    virtual ~ScratchSpace() = default;
    /// Appends all `size` bytes; throws IoError (a full disk, say).
    virtual void Append(const char* data, std::size_t size) = 0;
    /// Reads exactly `size` bytes from `offset`, which must lie within what
    /// was appended; throws IoError.
    virtual void ReadAt(std::uint64_t offset, char* buf, std::size_t size) const = 0;
    /// Bytes appended so far.
    virtual std::uint64_t Size() const = 0;
};

/// A ScratchSpace in a file of its own.
class ScratchFile : public ScratchSpace {
public:
    /// Creates the file in `folder` (UTF-8), or in the temporary folder when
    /// it is empty: TMPDIR, else /tmp; on Windows the system's temporary
    /// folder. Throws IoError.
    explicit ScratchFile(const std::string& folder = {});
    ~ScratchFile() override;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    void Append(const char* data, std::size_t size) override;
    void ReadAt(std::uint64_t offset, char* buf, std::size_t size) const override;
    std::uint64_t Size() const override { return m_size; }

private:
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
    std::uint64_t m_size = 0;
};

/// Makes the scratch space of one store; a test hands in one that fails.
using ScratchFactory = std::function<std::unique_ptr<ScratchSpace>()>;

/// A ScratchFile in the temporary folder.
std::unique_ptr<ScratchSpace> MakeTemporaryScratch();

}  // namespace tovlin
