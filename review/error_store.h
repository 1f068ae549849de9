#pragma once
/// The faulty records of a scan, kept on disk: memory holds a few bytes per
/// record, however large the records and however many.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/scratch_file.h"
#include "scan/doc_record.h"

namespace tovlin {

/// An append-only list of records. Each record goes to a scratch file as one
/// block (its kinds, then field 9 and the text as they were read), written
/// in large sequential writes; memory keeps its number, where its block
/// starts and its first kind, which is all the list and the report need.
/// First kinds are shared: the kinds of faulty records are dictionary
/// entries, so a million errors name a few hundred of them. A record is read
/// back, converted to 1251 and split into lines only when it is opened. The
/// store is a copy: what happens to the export after the scan changes
/// nothing in it.
class ErrorStore {
public:
    /// `makeScratch` makes the scratch space when the first record comes;
    /// a test hands in one that fails.
    explicit ErrorStore(ScratchFactory makeScratch = MakeTemporaryScratch);
    ErrorStore(const ErrorStore&) = delete;
    ErrorStore& operator=(const ErrorStore&) = delete;

    /// Appends a record: its number, its kinds (1251), and field 9 and the
    /// text each as one run of lines as read from the export (866), every
    /// line with its line end ("\n" or "\r\n"; the last may have none). Read
    /// back, a run is split at LF and the CR before each LF dropped. Throws
    /// IoError when the scratch file cannot take it (a full disk) and
    /// bad_alloc; the store then holds the records added before, whole.
    void Add(std::int32_t number, std::span<const std::string> kinds, std::string_view oemNine,
             std::string_view oemText);

    std::size_t size() const { return m_index.size(); }
    bool empty() const { return m_index.empty(); }

    /// The number of record `i` (from 0).
    std::int32_t Number(std::size_t i) const;
    /// The first kind of record `i`, empty when it has none. Valid until the
    /// next call of FirstKind, Record or Clear.
    std::string_view FirstKind(std::size_t i) const;
    /// Record `i` read back, in 1251. Throws IoError when the scratch file
    /// cannot be read.
    DocRecord Record(std::size_t i) const;

    /// Removes every record and the scratch file.
    void Clear();
    /// Where the next scratch space comes from (after Clear, or before the
    /// first record).
    void SetScratchFactory(ScratchFactory makeScratch) { m_makeScratch = std::move(makeScratch); }

    /// Bytes of memory that the store holds, its index and write buffer included.
    std::size_t BytesInMemory() const;
    /// Bytes of records written so far, those still in the write buffer included.
    std::uint64_t BytesStored() const;

    /// Records are gathered in memory up to this size and written together.
    static constexpr std::size_t kWriteBufferSize = 1 << 20;
    /// First kinds up to this length are kept in memory, as long as all of
    /// them together stay within kSharedKindBytes; others are read from the
    /// scratch file when they are asked for.
    static constexpr std::size_t kSharedKindLength = 4096;
    static constexpr std::size_t kSharedKindBytes = 16 << 20;

private:
    struct Entry {
        std::uint64_t offset;  // of the record's block
        std::int32_t number;
        std::uint32_t kind;  // into m_kinds, or kNoKind, or kKindOnDisk
    };
    static constexpr std::uint32_t kNoKind = 0xFFFFFFFF;
    static constexpr std::uint32_t kKindOnDisk = 0xFFFFFFFE;

    std::uint32_t ShareKind(std::span<const std::string> kinds);
    void Put(const char* data, std::size_t size);
    void WritePending();
    void ReadBlock(std::uint64_t offset, std::string& out, bool kindsOnly) const;
    void ReadStored(std::uint64_t offset, char* buf, std::size_t size) const;

    ScratchFactory m_makeScratch;
    std::unique_ptr<ScratchSpace> m_scratch;
    // Blocks not yet written; they start at m_pendingStart of the stored bytes.
    std::string m_pending;
    std::uint64_t m_pendingStart = 0;
    std::vector<Entry> m_index;
    // The shared first kinds; the map's keys stay where they are while it grows.
    std::unordered_map<std::string, std::uint32_t> m_kindIds;
    std::vector<const std::string*> m_kinds;
    std::size_t m_nKindBytes = 0;
    mutable std::string m_readBuffer;
};

}  // namespace tovlin
