#include "review/error_store.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>
#include <utility>

#include "platform/codepage.h"
#include "platform/io.h"
#include "scan/scan_engine.h"

namespace tovlin {

namespace {

// Counts and lengths are stored seven bits to a byte, low bits first; the
// high bit says another byte follows.
constexpr std::size_t kMaxVarint = 10;

std::size_t VarintSize(std::uint64_t v) {
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

char* PutVarint(char* out, std::uint64_t v) {
    while (v >= 0x80) {
        *out++ = static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<char>(v);
    return out;
}

// Reads a varint that PutVarint wrote, within [in, end).
std::uint64_t GetVarint(const char*& in, const char* end) {
    std::uint64_t v = 0;
    for (int shift = 0; in < end && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(*in++);
        v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return v;
    }
    throw IoError("damaged record in the scratch file");
}

// The head of a block: how long its kinds, field 9 and text are.
struct BlockHead {
    std::uint64_t kindsSize, nineSize, textSize;
    std::size_t length;  // of the head itself
};

BlockHead ParseHead(const char* data, std::size_t available) {
    const char* in = data;
    const char* end = data + available;
    BlockHead head;
    head.kindsSize = GetVarint(in, end);
    head.nineSize = GetVarint(in, end);
    head.textSize = GetVarint(in, end);
    head.length = static_cast<std::size_t>(in - data);
    return head;
}

// Splits a run of lines handed over in pieces exactly as ForEachLine splits
// it whole, although a line or its CR LF may be cut between two pieces. A
// line that goes on from piece to piece grows as a string grows while it is
// shorter than `longLine`; a longer one is measured ahead (`measure` gives
// how many bytes of the run follow the piece before the next LF) and gets a
// buffer of its own size at once, so that no step copies it whole again.
class LineSplitter {
public:
    LineSplitter(Lines& lines, std::size_t longLine, std::function<std::uint64_t()> measure)
        : m_lines(lines), m_nLongLine(longLine), m_measure(std::move(measure)) {}

    // The next bytes of the run; `left` more follow them.
    void Take(std::string_view piece, std::uint64_t left) {
        while (!piece.empty()) {
            const std::size_t lf = piece.find('\n');
            std::string_view line = piece.substr(0, lf);
            if (m_bCr) {
                // The CR that ended the piece before stays unless an LF follows it.
                m_bCr = false;
                if (lf != 0) Append("\r", left + piece.size(), false);
            }
            if (lf == std::string_view::npos) {
                if (line.back() == '\r') {
                    line.remove_suffix(1);
                    m_bCr = true;
                }
                Append(line, left + (m_bCr ? 1 : 0), left > 0);
                return;
            }
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            Append(line, 0, false);
            m_bOpen = false;
            piece.remove_prefix(lf + 1);
        }
    }

    // The run has ended.
    void Finish() {
        if (m_bCr) Append("\r", 0, false);
        m_bCr = false;
        m_bOpen = false;
    }

private:
    // Adds `bytes` to the line being built, begun if need be; `more` bytes
    // at most can still join it, and `goesOn` when the line goes on past the
    // piece that `bytes` end.
    void Append(std::string_view bytes, std::uint64_t more, bool goesOn) {
        if (!m_bOpen) {
            m_lines.emplace_back();
            m_bOpen = true;
        }
        std::string& line = m_lines.back();
        const std::size_t need = line.size() + bytes.size();
        if (need > line.capacity()) {
            std::uint64_t room =
                std::max<std::uint64_t>(need, std::min<std::uint64_t>(2 * line.capacity(), need + more));
            // A long line gets room for the rest of it, measured ahead, and
            // for a CR held back at the end of this piece.
            if (goesOn && need >= m_nLongLine) room = need + m_measure() + (m_bCr ? 1 : 0);
            // Asked for less than twice its size, a string would take twice.
            std::string grown;
            grown.reserve(static_cast<std::size_t>(room));
            grown.append(line);
            line.swap(grown);
        }
        line.append(bytes);
    }

    Lines& m_lines;
    std::size_t m_nLongLine;
    std::function<std::uint64_t()> m_measure;
    bool m_bOpen = false;  // m_lines.back() goes on in the next piece
    bool m_bCr = false;    // a CR ended the last piece and is not yet in the line
};

}  // namespace

// Reads what a record is kept as, from where it starts up to where it ends, a
// piece at a time into a buffer of its own; each piece is read from wherever
// the record is at that moment, since it may be copied out of the export
// between two pieces. Tells the progress of every piece read.
class ErrorStore::PieceReader {
public:
    PieceReader(const ErrorStore& store, std::size_t i, std::uint64_t begin, std::uint64_t total,
                const ReadProgress& progress)
        : m_store(store),
          m_index(i),
          m_clears(store.m_nClears),
          m_begin(begin),
          m_total(total),
          m_start(begin),
          m_end(total),
          m_progress(progress),
          m_capacity(static_cast<std::size_t>(std::min<std::uint64_t>(store.m_nReadPieceSize, total - begin))),
          m_buffer(std::make_unique_for_overwrite<char[]>(m_capacity)) {}

    // Where the bytes handed out end: the part of the record being read.
    void Limit(std::uint64_t end) { m_end = std::min(end, m_total); }
    // Bytes up to the limit not yet taken.
    std::uint64_t Left() const { return m_end - Position(); }

    // The bytes read and not yet taken, up to the limit; the next piece is
    // read when none are left. Empty at the limit.
    std::span<char> Peek() {
        if (Position() >= m_end) return {};
        if (m_used == m_size) ReadPiece();
        const std::size_t available =
            static_cast<std::size_t>(std::min<std::uint64_t>(m_size - m_used, m_end - Position()));
        return {m_buffer.get() + m_used, available};
    }
    void Take(std::size_t n) { m_used += n; }
    // Passes over the bytes up to the limit.
    void SkipToLimit() {
        while (!Peek().empty()) Take(Peek().size());
    }

    // How many bytes follow the piece in the buffer, up to the limit, before
    // the next LF (all of them when none comes). They are read ahead a piece
    // at a time into a buffer of their own, and each piece is told to the
    // progress with the bytes read as they were.
    std::uint64_t BytesBeforeLf() {
        const std::uint64_t from = m_start + m_size;
        if (!m_ahead) m_ahead = std::make_unique_for_overwrite<char[]>(m_capacity);
        for (std::uint64_t at = from; at < m_end;) {
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(m_capacity, m_end - at));
            Read(at, m_ahead.get(), size);
            if (const void* lf = std::memchr(m_ahead.get(), '\n', size))
                return at - from + static_cast<std::size_t>(static_cast<const char*>(lf) - m_ahead.get());
            at += size;
            Tell(from);
        }
        return m_end > from ? m_end - from : 0;
    }
    // The lines from the bytes not yet taken up to the limit, as ForEachLine
    // counts them: read ahead as BytesBeforeLf reads.
    std::uint64_t LinesBeforeLimit() {
        const std::uint64_t from = Position();
        if (!m_ahead) m_ahead = std::make_unique_for_overwrite<char[]>(m_capacity);
        std::uint64_t lines = 0;
        bool lastIsLf = true;
        for (std::uint64_t at = from; at < m_end;) {
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(m_capacity, m_end - at));
            Read(at, m_ahead.get(), size);
            const char* bytes = m_ahead.get();
            lines += static_cast<std::uint64_t>(std::count(bytes, bytes + size, '\n'));
            lastIsLf = bytes[size - 1] == '\n';
            at += size;
            Tell(m_start + m_size);
        }
        return lines + (lastIsLf ? 0 : 1);
    }
    // The size of a piece.
    std::size_t PieceSize() const { return m_capacity; }

    // A varint that PutVarint wrote, within the limit.
    std::uint64_t Varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::span<char> bytes = Peek();
            if (bytes.empty()) break;
            const auto byte = static_cast<unsigned char>(bytes[0]);
            Take(1);
            v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (byte < 0x80) return v;
        }
        throw IoError("damaged record in the scratch file");
    }

private:
    std::uint64_t Position() const { return m_start + m_used; }

    void ReadPiece() {
        const std::uint64_t at = Position();
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(m_capacity, m_total - at));
        Read(at, m_buffer.get(), size);
        m_start = at;
        m_size = size;
        m_used = 0;
        Tell(at + size);
    }

    void Read(std::uint64_t at, char* buf, std::size_t size) const {
        // Whatever happened to the store while the progress was told, the
        // record must still be there.
        if (m_store.m_nClears != m_clears || m_index >= m_store.m_index.size())
            throw IoError("the record is no longer kept");
        m_store.ReadKept(m_index, at, buf, size);
    }

    // Tells the progress that the bytes up to `done` have been read.
    void Tell(std::uint64_t done) const {
        if (m_progress && !m_progress(done - m_begin, m_total - m_begin))
            throw ReadCancelled("reading the record given up");
    }

    const ErrorStore& m_store;
    std::size_t m_index;
    std::uint64_t m_clears;
    std::uint64_t m_begin;  // of the bytes read, within what the record is kept as
    std::uint64_t m_total;
    std::uint64_t m_start;  // where the piece in the buffer starts
    std::uint64_t m_end;
    const ReadProgress& m_progress;
    std::size_t m_capacity;
    std::unique_ptr<char[]> m_buffer;
    std::unique_ptr<char[]> m_ahead;  // for reading ahead, once needed
    std::size_t m_size = 0;           // of the piece in the buffer
    std::size_t m_used = 0;           // of it, taken
};

// A block: its head (the sizes of the three parts), the kinds (their count,
// then each as its length and its bytes), field 9 and the text as read.

ErrorStore::ErrorStore(ScratchFactory makeScratch) : m_makeScratch(std::move(makeScratch)) {}

void ErrorStore::Add(std::int32_t number, std::span<const std::string> kinds, std::string_view oemNine,
                     std::string_view oemText, const RecordPlace* place) {
    if (place && CanHoldMore()) {
        if (place->end < place->begin || place->end > m_export->Size()) throw IoError("a record outside the export");
        m_index.ReserveOne();
        const std::uint32_t kind = ShareKind(kinds);
        m_index.push_back(Entry{place->begin, kInExport | (place->end - place->begin), number, kind});
        m_nHeldBytes += place->end - place->begin;
        return;
    }
    std::size_t kindsSize = VarintSize(kinds.size());
    for (const std::string& kind : kinds) kindsSize += VarintSize(kind.size()) + kind.size();
    char head[3 * kMaxVarint];
    char* end = PutVarint(head, kindsSize);
    end = PutVarint(end, oemNine.size());
    end = PutVarint(end, oemText.size());

    // What can fail without writing anything comes first.
    m_index.ReserveOne();
    if (m_pending.capacity() < kWriteBufferSize) m_pending.reserve(kWriteBufferSize);
    const std::uint32_t kind = ShareKind(kinds);
    const std::uint64_t start = BytesStored();
    try {
        Put(head, static_cast<std::size_t>(end - head));
        char length[kMaxVarint];
        Put(length, static_cast<std::size_t>(PutVarint(length, kinds.size()) - length));
        for (const std::string& k : kinds) {
            Put(length, static_cast<std::size_t>(PutVarint(length, k.size()) - length));
            Put(k.data(), k.size());
        }
        Put(oemNine.data(), oemNine.size());
        Put(oemText.data(), oemText.size());
    } catch (...) {
        // Whatever of this record is still in the buffer goes; what reached
        // the file stays there unused. The records before are untouched.
        if (m_pendingStart <= start)
            m_pending.resize(static_cast<std::size_t>(start - m_pendingStart));
        else
            m_pending.clear();
        throw;
    }
    m_index.push_back(Entry{start, 0, number, kind});
}

void ErrorStore::Hold(std::unique_ptr<HeldFile> exportFile) {
    LetExportGo();
    m_export = std::move(exportFile);
    m_nextCopy = m_index.size();
}

bool ErrorStore::CopyOut(std::uint64_t budget) {
    if (!m_export) return false;
    std::uint64_t copied = 0;
    while (m_nextCopy < m_index.size() && copied < budget) {
        Entry& entry = m_index[m_nextCopy];
        if (entry.bytes & kInExport) copied += CopyRecordOut(entry, budget - copied);
        // A record larger than the budget is copied over several calls.
        if (entry.bytes & kInExport) break;
        ++m_nextCopy;
    }
    if (m_nextCopy == m_index.size()) LetExportGo();
    return m_export != nullptr;
}

void ErrorStore::CopyOutAndLetGo() {
    try {
        CopyOut(UINT64_MAX);
    } catch (...) {
        // What is still only in the export cannot be kept: the export may
        // change once it is let go of.
        m_index.Truncate(m_nextCopy);
        m_copyingRecord = false;
        LetExportGo();
        throw;
    }
}

std::uint64_t ErrorStore::CopyRecordOut(Entry& entry, std::uint64_t budget) {
    const std::uint64_t length = entry.bytes & kLengthMask;
    if (!m_copyingRecord) {
        // Nothing else is stored while a record is being copied, so its
        // pieces follow one another in the scratch file.
        m_copyingRecord = true;
        m_recordCopyStart = BytesStored();
        m_recordCopied = 0;
    }
    const std::uint64_t before = m_recordCopied;
    std::uint64_t at = entry.offset + m_recordCopied;
    std::uint64_t left = length - m_recordCopied;
    while (left > 0 && m_recordCopied - before < budget) {
        // Records follow one another in the export: one read of a large
        // piece serves many of them.
        const std::uint64_t copyEnd = m_copyStart + m_copyBuffer.size();
        if (at < m_copyStart || at >= copyEnd) {
            const std::uint64_t size = std::min<std::uint64_t>(kWriteBufferSize, m_export->Size() - at);
            if (size == 0) throw IoError("a record outside the export");
            m_copyBuffer.resize(static_cast<std::size_t>(size));
            m_copyStart = at;
            m_export->ReadAt(at, m_copyBuffer.data(), m_copyBuffer.size());
            continue;
        }
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, copyEnd - at));
        // A piece that fails is not stored at all: the next try puts it again.
        Put(m_copyBuffer.data() + (at - m_copyStart), piece);
        at += piece;
        left -= piece;
        m_recordCopied += piece;
    }
    if (left == 0) {
        entry.offset = m_recordCopyStart;
        entry.bytes = kCopied | length;
        m_copyingRecord = false;
        m_nHeldBytes -= length;
    }
    return m_recordCopied - before;
}

void ErrorStore::LetExportGo() {
    m_export.reset();
    m_nHeldBytes = 0;
    std::string().swap(m_copyBuffer);
    m_copyStart = 0;
}

std::uint32_t ErrorStore::ShareKind(std::span<const std::string> kinds) {
    if (kinds.empty()) return kNoKind;
    const std::string& first = kinds.front();
    if (first.size() > kSharedKindLength) return kKindOnDisk;
    const auto found = m_kindIds.find(first);
    if (found != m_kindIds.end()) return found->second;
    if (m_nKindBytes + first.size() > kSharedKindBytes) return kKindOnDisk;
    m_kinds.reserve(m_kinds.size() + 1);
    const auto [it, added] = m_kindIds.emplace(first, static_cast<std::uint32_t>(m_kinds.size()));
    m_kinds.push_back(&it->first);
    m_nKindBytes += first.size();
    return it->second;
}

void ErrorStore::Put(const char* data, std::size_t size) {
    if (m_pending.size() + size <= kWriteBufferSize) {
        m_pending.append(data, size);
        return;
    }
    WritePending();
    if (size < kWriteBufferSize) {
        m_pending.append(data, size);
        return;
    }
    // A large piece goes straight to the file, without a copy.
    if (!m_scratch) m_scratch = m_makeScratch();
    m_scratch->Append(data, size);
    m_pendingStart += size;
}

void ErrorStore::WritePending() {
    if (m_pending.empty()) return;
    if (!m_scratch) m_scratch = m_makeScratch();
    // On failure the buffer stays as it is, and its records readable.
    m_scratch->Append(m_pending.data(), m_pending.size());
    m_pendingStart += m_pending.size();
    m_pending.clear();
}

void ErrorStore::ReadStored(std::uint64_t offset, char* buf, std::size_t size) const {
    if (offset < m_pendingStart) {
        const std::size_t fromFile = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_pendingStart - offset));
        m_scratch->ReadAt(offset, buf, fromFile);
        buf += fromFile;
        size -= fromFile;
        offset += fromFile;
    }
    if (size > 0) std::memcpy(buf, m_pending.data() + (offset - m_pendingStart), size);
}

void ErrorStore::ReadBlockKinds(std::uint64_t offset, std::string& out) const {
    char prefix[3 * kMaxVarint];
    const std::size_t available =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof prefix, BytesStored() - offset));
    ReadStored(offset, prefix, available);
    const BlockHead head = ParseHead(prefix, available);
    const std::uint64_t size = head.length + head.kindsSize;
    if (size > BytesStored() - offset) throw IoError("damaged record in the scratch file");
    out.resize(static_cast<std::size_t>(size));
    ReadStored(offset, out.data(), out.size());
}

std::int32_t ErrorStore::Number(std::size_t i) const { return m_index.at(i).number; }

std::string_view ErrorStore::FirstKind(std::size_t i) const {
    const Entry& entry = m_index.at(i);
    if (entry.kind == kNoKind) return {};
    if (entry.kind != kKindOnDisk) return *m_kinds[entry.kind];
    if (entry.bytes != 0) {
        DocRecord record = Record(i);
        m_readBuffer = record.kinds.empty() ? std::string() : std::move(record.kinds.front());
        return m_readBuffer;
    }
    ReadBlockKinds(entry.offset, m_readBuffer);
    const char* end = m_readBuffer.data() + m_readBuffer.size();
    const char* in = m_readBuffer.data() + ParseHead(m_readBuffer.data(), m_readBuffer.size()).length;
    if (GetVarint(in, end) == 0) return {};
    const std::uint64_t length = GetVarint(in, end);
    if (length > static_cast<std::uint64_t>(end - in)) throw IoError("damaged record in the scratch file");
    return {in, static_cast<std::size_t>(length)};
}

void ErrorStore::ReadKept(std::size_t i, std::uint64_t at, char* buf, std::size_t size) const {
    const Entry& entry = m_index[i];
    if (entry.bytes & kInExport) {
        m_export->ReadAt(entry.offset + at, buf, size);
        return;
    }
    if (entry.offset + at + size > BytesStored()) throw IoError("damaged record in the scratch file");
    ReadStored(entry.offset + at, buf, size);
}

DocRecord ErrorStore::Record(std::size_t i, const ReadProgress& progress) const {
    const Entry& entry = m_index.at(i);
    const std::int32_t number = entry.number;
    if (entry.bytes != 0) {
        // The bytes as they stood in the export.
        PieceReader reader(*this, i, 0, entry.bytes & kLengthMask, progress);
        RecordParser parser;
        parser.Expect(entry.bytes & kLengthMask);
        for (std::span<char> piece; !(piece = reader.Peek()).empty(); reader.Take(piece.size()))
            parser.Feed({piece.data(), piece.size()});
        DocRecord record = parser.Finish();
        record.number = number;
        return record;
    }

    char prefix[3 * kMaxVarint];
    const std::uint64_t offset = entry.offset;
    const std::size_t available =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof prefix, BytesStored() - offset));
    ReadStored(offset, prefix, available);
    const BlockHead head = ParseHead(prefix, available);
    // Each part within what was stored, without overflowing on damaged sizes.
    std::uint64_t room = BytesStored() - offset - head.length;
    for (std::uint64_t part : {head.kindsSize, head.nineSize, head.textSize}) {
        if (part > room) throw IoError("damaged record in the scratch file");
        room -= part;
    }
    const std::uint64_t kindsEnd = head.length + head.kindsSize;
    const std::uint64_t nineEnd = kindsEnd + head.nineSize;
    const std::uint64_t size = nineEnd + head.textSize;
    PieceReader reader(*this, i, head.length, size, progress);

    DocRecord record;
    record.number = number;
    reader.Limit(kindsEnd);
    const std::uint64_t count = reader.Varint();
    record.kinds.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, head.kindsSize)));
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::uint64_t length = reader.Varint();
        if (length > reader.Left()) throw IoError("damaged record in the scratch file");
        std::string& kind = record.kinds.emplace_back();
        kind.reserve(static_cast<std::size_t>(length));
        while (kind.size() < length) {
            const std::span<char> bytes = reader.Peek();
            const std::size_t n = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(length) - kind.size());
            kind.append(bytes.data(), n);
            reader.Take(n);
        }
    }
    reader.SkipToLimit();

    // Field 9 and the text, converted and split as they come.
    for (auto [end, lines] : {std::pair{nineEnd, &record.tagNineLines}, std::pair{size, &record.textLines}}) {
        reader.Limit(end);
        // Counted first when they come in more than a piece: a list of
        // millions of lines would otherwise be copied whole as it grows.
        if (reader.Left() > reader.PieceSize())
            lines->reserve(lines->size() + static_cast<std::size_t>(reader.LinesBeforeLimit()));
        LineSplitter split(*lines, reader.PieceSize(), [&reader] { return reader.BytesBeforeLf(); });
        for (std::span<char> piece; !(piece = reader.Peek()).empty(); reader.Take(piece.size())) {
            OemToAnsiInPlace(piece.data(), piece.size());
            split.Take({piece.data(), piece.size()}, reader.Left() - piece.size());
        }
        split.Finish();
    }
    return record;
}

void ErrorStore::Clear() {
    ++m_nClears;
    LetExportGo();
    m_copyingRecord = false;
    m_nextCopy = 0;
    m_scratch.reset();
    std::string().swap(m_pending);
    m_pendingStart = 0;
    m_index.Clear();
    m_kinds.clear();
    m_kinds.shrink_to_fit();
    m_kindIds.clear();
    m_nKindBytes = 0;
    std::string().swap(m_readBuffer);
}

std::size_t ErrorStore::BytesInMemory() const {
    return m_index.capacity() * sizeof(Entry) + m_pending.capacity() + m_readBuffer.capacity() +
           m_copyBuffer.capacity() + m_nKindBytes + m_kinds.capacity() * sizeof(const std::string*) +
           m_kindIds.size() * (sizeof(std::string) + 32);
}

std::uint64_t ErrorStore::BytesStored() const { return m_pendingStart + m_pending.size(); }

}  // namespace tovlin
