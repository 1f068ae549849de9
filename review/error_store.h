#pragma once
/// The view's own copies of the faulty records, packed so that a million of
/// them cost little more than their bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/large_block.h"
#include "scan/doc_record.h"

namespace tovlin {

/// A stored record read in place (1251): views into the store, valid until
/// the store is cleared or destroyed.
struct StoredRecordView {
    std::int32_t number = 0;
    std::vector<std::string_view> kinds;
    std::vector<std::string_view> tagNineLines;
    std::vector<std::string_view> textLines;
};

/// An append-only list of records. Each record is one contiguous block (its
/// number, its kinds each with its length in front, then field 9 and the
/// text each as one run of lines with their line ends); blocks sit one after
/// another in large chunks, and one pointer per record finds its block.
/// Adding copies the bytes once and allocates only when a chunk is full;
/// clearing frees a few chunks, however many records they hold. Field 9 and
/// the text may come as read from an export (866): they are converted to
/// 1251, in place, the first time the record is viewed, and split into lines
/// only then, so that a scan that finds a million errors does neither.
class ErrorStore {
public:
    ErrorStore() = default;
    ErrorStore(const ErrorStore&) = delete;
    ErrorStore& operator=(const ErrorStore&) = delete;

    /// Appends a copy of the record (1251).
    void Add(std::int32_t number, const Lines& kinds, const Lines& tagNineLines, const Lines& textLines);
    void Add(const DocRecord& record) { Add(record.number, record.kinds, record.tagNineLines, record.textLines); }
    /// Appends a copy of a record whose kinds are 1251 and whose field 9 and
    /// text are runs of 866 lines, each line with its line end ("\n" or
    /// "\r\n"; the last may have none). Viewed, the runs are split at LF, and
    /// the CR before each LF is dropped.
    void AddOem(std::int32_t number, std::span<const std::string> kinds, std::string_view oemNine,
                std::string_view oemText);

    std::size_t size() const { return m_index.size(); }
    bool empty() const { return m_index.empty(); }

    /// The number of record `i` (from 0).
    std::int32_t Number(std::size_t i) const;
    /// The first kind of record `i`, empty when it has none.
    std::string_view FirstKind(std::size_t i) const;
    /// Asks the processor to fetch the start of record `i` ahead of its use,
    /// for a walk through many records in order; out of range does nothing.
    void Prefetch(std::size_t i) const {
#if defined(__GNUC__) || defined(__clang__)
        if (i < m_index.size()) __builtin_prefetch(m_index[i]);
#else
        (void)i;
#endif
    }
    /// Record `i` read in place; its field 9 and text are converted to 1251
    /// in the store the first time, if they came in 866.
    StoredRecordView View(std::size_t i) const;
    /// A deep copy of record `i`.
    DocRecord Record(std::size_t i) const;

    /// Removes every record and gives the chunks back.
    void Clear();

    /// Bytes allocated for the records and their index.
    std::size_t BytesAllocated() const;

    /// Records up to this size share chunks; a larger one gets a block of its
    /// own, so that a chunk never wastes more than this at its end.
    static constexpr std::size_t kSharedRecordLimit = 64 * 1024;
    /// The size of the first shared chunk, and of the later ones.
    static constexpr std::size_t kFirstChunkSize = 256 * 1024;
    static constexpr std::size_t kChunkSize = 4 * 1024 * 1024;

private:
    struct Chunk {
        LargeBlock data;
        std::size_t size = 0;
    };

    char* Allocate(std::size_t size);
    template <class Kinds>
    char* AddBlock(std::int32_t number, const Kinds& kinds, std::size_t nineSize, std::size_t textSize, bool oem);

    std::vector<Chunk> m_chunks;
    // The chunk that takes the next small records, and how much of it is used.
    char* m_pFill = nullptr;
    std::size_t m_nFillLeft = 0;
    std::size_t m_nChunkSize = 0;  // of the last shared chunk
    // Start of each record's block; View writes the conversion through it.
    std::vector<char*> m_index;
};

}  // namespace tovlin
