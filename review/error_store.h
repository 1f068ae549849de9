#pragma once
/// The faulty records of a scan, kept on disk: memory holds a few bytes per
/// record, however large the records and however many.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/held_file.h"
#include "platform/scratch_file.h"
#include "review/chunked_list.h"
#include "scan/doc_record.h"

namespace tovlin {

/// Told, between the pieces a record is read back in, how many of the
/// `total` bytes it is kept as have been read (`done`). Lines that come in
/// more than a piece are counted first, and a line longer than a piece is
/// measured first, by reading ahead; those pieces are told too, with `done`
/// as it was. Returning false gives the reading up.
using ReadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

/// An append-only list of records. Each record goes to a scratch file as one
/// block (its kinds, then field 9 and the text as they were read), written
/// in large sequential writes; memory keeps its number, where its block
/// starts and its first kind, which is all the list and the report need.
/// While the export is held (see Hold), a record is kept instead as the place
/// of its bytes in the export, which costs the scan nothing; CopyOut then
/// copies those bytes to the scratch file, a slice at a time, before the
/// export is let go of.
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
    /// `place`, when given, is where the record stands in the export: while
    /// the store CanHoldMore, the record is kept as that place, and `oemNine`
    /// and `oemText` are not needed.
    void Add(std::int32_t number, std::span<const std::string> kinds, std::string_view oemNine,
             std::string_view oemText, const RecordPlace* place = nullptr);

    /// Holds the export being scanned (see HeldFile): the records added from
    /// now on are kept as places in it until CopyOut copies them.
    void Hold(std::unique_ptr<HeldFile> exportFile);
    /// Whether the store still holds the export.
    bool Holds() const { return m_export != nullptr; }
    /// Whether the records about to be added may be kept as places: the
    /// export is held, and what is kept in it alone stays within
    /// kMaxHeldBytes, so that it can all be copied out within the system's
    /// lease-break time once a writer waits (45 s, by default; 1 GB takes
    /// 10 s at 100 MB/s).
    bool CanHoldMore() const { return m_export && m_nHeldBytes < m_nMaxHeldBytes; }
    static constexpr std::uint64_t kMaxHeldBytes = 1ull << 30;
    /// Another bound than kMaxHeldBytes, for a test.
    void SetMaxHeldBytes(std::uint64_t bytes) { m_nMaxHeldBytes = bytes; }
    /// Whether another program waits to write the held export; CopyOut must
    /// then copy all that is left at once.
    bool ExportWanted() const { return m_export && m_export->Wanted(); }
    /// Copies the records still kept as places in the export to the scratch
    /// file, about `budget` bytes of them, and lets go of the export once
    /// none is left. Returns whether the export is still held. Throws IoError
    /// when the scratch file or the export fails; the records not yet copied
    /// then stay places in the export, which is still held.
    bool CopyOut(std::uint64_t budget);
    /// Copies all that is left and lets go of the export, whatever happens:
    /// when copying fails, the records not yet copied are dropped (the export
    /// may change once it is let go of) and IoError is thrown.
    void CopyOutAndLetGo();

    std::size_t size() const { return m_index.size(); }
    bool empty() const { return m_index.empty(); }

    /// The number of record `i` (from 0).
    std::int32_t Number(std::size_t i) const;
    /// The first kind of record `i`, empty when it has none. Valid until the
    /// next call of FirstKind, Record or Clear.
    std::string_view FirstKind(std::size_t i) const;
    /// Record `i` read back, in 1251, a piece of at most ReadPieceSize()
    /// bytes at a time: besides the record's lines, memory holds a piece or
    /// two (and what RecordParser keeps of a record kept as its place). Field
    /// 9 and the text are converted and split into lines as they come, each
    /// line in a buffer of about its own size.
    /// `progress`, when given, is told of every piece as soon as it has been
    /// read; it may let the window handle its events, and the store may be
    /// added to or copied out of the export meanwhile. Throws IoError when
    /// the scratch file or the export cannot be read, or when the record is
    /// no longer kept (the store was cleared meanwhile), and ReadCancelled
    /// when `progress` gives up.
    DocRecord Record(std::size_t i, const ReadProgress& progress = {}) const;
    /// The pieces records are read back in; a test makes them small.
    std::size_t ReadPieceSize() const { return m_nReadPieceSize; }
    void SetReadPieceSize(std::size_t bytes) { m_nReadPieceSize = bytes > 0 ? bytes : 1; }
    /// A few megabytes: read and parsed in a few hundredths of a second.
    static constexpr std::size_t kReadPieceSize = 4 << 20;

    /// Removes every record and the scratch file.
    void Clear();
    /// Where the next scratch space comes from (after Clear, or before the
    /// first record).
    void SetScratchFactory(ScratchFactory makeScratch) { m_makeScratch = std::move(makeScratch); }

    /// Bytes of memory that the store holds, its index and write buffer included.
    std::size_t BytesInMemory() const;
    /// Bytes of records written so far, those still in the write buffer included.
    std::uint64_t BytesStored() const;

    /// Records are gathered in memory up to this size and written together;
    /// the export is copied out in pieces of this size.
    static constexpr std::size_t kWriteBufferSize = 1 << 20;
    /// First kinds up to this length are kept in memory, as long as all of
    /// them together stay within kSharedKindBytes; others are read from the
    /// scratch file when they are asked for.
    static constexpr std::size_t kSharedKindLength = 4096;
    static constexpr std::size_t kSharedKindBytes = 16 << 20;

private:
    struct Entry {
        std::uint64_t offset;  // of the record's block, or of its bytes
        std::uint64_t bytes;   // 0 for a block; else kInExport or kCopied and the record's length
        std::int32_t number;
        std::uint32_t kind;  // into m_kinds, or kNoKind, or kKindOnDisk
    };
    // The record's bytes as they stand in the export, in the export or copied.
    static constexpr std::uint64_t kInExport = 1ull << 63;
    static constexpr std::uint64_t kCopied = 1ull << 62;
    static constexpr std::uint64_t kLengthMask = kCopied - 1;
    static constexpr std::uint32_t kNoKind = 0xFFFFFFFF;
    static constexpr std::uint32_t kKindOnDisk = 0xFFFFFFFE;

    class PieceReader;

    std::uint32_t ShareKind(std::span<const std::string> kinds);
    void Put(const char* data, std::size_t size);
    void WritePending();
    // The head and the kinds of the block at `offset`.
    void ReadBlockKinds(std::uint64_t offset, std::string& out) const;
    void ReadStored(std::uint64_t offset, char* buf, std::size_t size) const;
    // Bytes [at, at + size) of what record `i` is kept as: its block, or its
    // bytes in the export or in the scratch file, wherever they are now.
    void ReadKept(std::size_t i, std::uint64_t at, char* buf, std::size_t size) const;
    // Copies up to about `budget` bytes more of the record; returns how many.
    std::uint64_t CopyRecordOut(Entry& entry, std::uint64_t budget);
    void LetExportGo();

    ScratchFactory m_makeScratch;
    std::unique_ptr<ScratchSpace> m_scratch;
    // Blocks not yet written; they start at m_pendingStart of the stored bytes.
    std::string m_pending;
    std::uint64_t m_pendingStart = 0;
    ChunkedList<Entry> m_index;
    // The shared first kinds; the map's keys stay where they are while it grows.
    std::unordered_map<std::string, std::uint32_t> m_kindIds;
    std::vector<const std::string*> m_kinds;
    std::size_t m_nKindBytes = 0;
    mutable std::string m_readBuffer;
    std::size_t m_nReadPieceSize = kReadPieceSize;
    // Clear() calls so far: a record read across them is gone.
    std::uint64_t m_nClears = 0;
    std::unique_ptr<HeldFile> m_export;
    // Records before this one are no longer in the export.
    std::size_t m_nextCopy = 0;
    // Bytes of records kept only as places in the export.
    std::uint64_t m_nHeldBytes = 0;
    std::uint64_t m_nMaxHeldBytes = kMaxHeldBytes;
    // A piece of the export being copied out, and where it starts.
    std::string m_copyBuffer;
    std::uint64_t m_copyStart = 0;
    // The record being copied (m_index[m_nextCopy]) when it takes more than
    // one call: where its copy starts and how much of it is copied.
    bool m_copyingRecord = false;
    std::uint64_t m_recordCopyStart = 0, m_recordCopied = 0;
};

}  // namespace tovlin
