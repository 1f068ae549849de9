#pragma once
/// A run of bytes that grows at its end, kept in memory up to a bound and in
/// a scratch file beyond it, so that however long it grows, memory holds at
/// most the bound and the last piece added.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scratch_file.h"

namespace tovlin {

class SpillText {
public:
    static constexpr std::size_t kDefaultMemoryBytes = 16 << 20;
    /// Bytes read back from the scratch file at a time by AnyPiece.
    static constexpr std::size_t kPieceBytes = 4 << 20;

    explicit SpillText(std::size_t memoryBytes = kDefaultMemoryBytes,
                       ScratchFactory makeScratch = MakeTemporaryScratch);
    SpillText(const SpillText&) = delete;
    SpillText& operator=(const SpillText&) = delete;
    ~SpillText();

    /// `n` more bytes at the end, for the caller to fill before the next call.
    /// Moves what memory holds to the scratch file first when the bound would
    /// be passed; throws IoError when the file cannot take it.
    char* Extend(std::size_t n);
    void Append(std::string_view bytes) { bytes.copy(Extend(bytes.size()), bytes.size()); }
    /// Forgets every byte; the scratch file goes.
    void Clear();
    std::uint64_t Size() const;
    /// Whether some of the bytes are in the scratch file.
    bool Spilled() const { return m_disk != nullptr; }
    /// The bytes, when all of them are in memory.
    std::string_view InMemory() const { return m_memory; }

    /// Calls `found` on the bytes in pieces, in order, until it returns true,
    /// and returns whether it did. Consecutive pieces share `overlap` bytes,
    /// so every run of up to overlap + 1 bytes lies whole in some piece. When
    /// everything is in memory there is one piece. Throws IoError.
    template <class Found>
    bool AnyPiece(Found&& found, std::size_t overlap) {
        if (!m_disk) return found(std::string_view(m_memory));
        Flush();
        const std::uint64_t size = m_disk->Size();
        const std::size_t pieceBytes = overlap < kPieceBytes / 2 ? kPieceBytes : 2 * overlap + 1;
        std::uint64_t at = 0;
        for (;;) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(pieceBytes, size - at));
            m_piece.resize(n);
            m_disk->ReadAt(at, m_piece.data(), n);
            if (found(std::string_view(m_piece))) return true;
            if (at + n >= size) return false;
            at += n - overlap;
        }
    }

private:
    void Flush();

    std::size_t m_memoryBytes;
    ScratchFactory m_makeScratch;
    std::string m_memory;
    std::unique_ptr<ScratchSpace> m_disk;
    std::string m_piece;
};

}  // namespace tovlin
