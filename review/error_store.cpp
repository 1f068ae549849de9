#include "review/error_store.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/codepage.h"

namespace tovlin {

namespace {

// Counts and lengths are stored seven bits to a byte, low bits first; the
// high bit says another byte follows. Most lines take one byte for their length.
std::size_t VarintSize(std::size_t v) {
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

char* PutVarint(char* out, std::size_t v) {
    while (v >= 0x80) {
        *out++ = static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<char>(v);
    return out;
}

std::size_t GetVarint(const char*& in) {
    std::size_t v = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*in++);
        v |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return v;
    }
}

template <class Kinds>
std::size_t KindsSize(const Kinds& kinds) {
    std::size_t n = 0;
    for (const std::string& kind : kinds) n += VarintSize(kind.size()) + kind.size();
    return n;
}

// Lines joined as they would stand in a file, each ended by LF, or by CR LF
// where the line itself ends in CR: splitting the run again gives them back.
std::size_t LineEndSize(const std::string& line) { return !line.empty() && line.back() == '\r' ? 2 : 1; }

std::size_t JoinedSize(const Lines& lines) {
    std::size_t n = 0;
    for (const std::string& line : lines) n += line.size() + LineEndSize(line);
    return n;
}

char* PutJoined(char* out, const Lines& lines) {
    for (const std::string& line : lines) {
        std::memcpy(out, line.data(), line.size());
        out += line.size();
        if (LineEndSize(line) == 2) *out++ = '\r';
        *out++ = '\n';
    }
    return out;
}

// Splits a run at LF, dropping the CR before each LF; a piece after the
// last LF is a line of its own.
void SplitLines(std::string_view run, std::vector<std::string_view>& out) {
    while (!run.empty()) {
        const std::size_t lf = run.find('\n');
        std::string_view line = run.substr(0, lf);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        run.remove_prefix(lf == std::string_view::npos ? run.size() : lf + 1);
    }
}

// The head of a block: the number, whether field 9 and the text are still
// 866, and the sizes of what follows.
struct BlockHead {
    std::int32_t number;
    char* flag;
    std::size_t kinds, nineSize, textSize;
    char* rest;  // the kinds, then field 9, then the text
};

constexpr char kOemDetail = 1;

BlockHead ReadHead(char* block) {
    BlockHead head;
    std::memcpy(&head.number, block, sizeof head.number);
    head.flag = block + sizeof head.number;
    const char* in = head.flag + 1;
    head.kinds = GetVarint(in);
    head.nineSize = GetVarint(in);
    head.textSize = GetVarint(in);
    head.rest = const_cast<char*>(in);
    return head;
}

// Makes room for one more element, doubling as push_back would, so that the
// push_back after it cannot throw.
template <class T>
void Grow(std::vector<T>& v) {
    if (v.size() == v.capacity()) v.reserve(v.empty() ? 16 : 2 * v.size());
}

}  // namespace

// A block: the number (4 bytes), the flag byte, the kind count and the sizes
// of field 9 and the text, the kinds each as its length and its bytes, then
// field 9 and the text as runs of lines. The caller copies field 9 and the
// text in at the returned place.
template <class Kinds>
char* ErrorStore::AddBlock(std::int32_t number, const Kinds& kinds, std::size_t nineSize, std::size_t textSize,
                           bool oem) {
    const std::size_t size = sizeof number + 1 + VarintSize(kinds.size()) + VarintSize(nineSize) +
                             VarintSize(textSize) + KindsSize(kinds) + nineSize + textSize;
    Grow(m_index);  // before the block, so that a failure leaves no block behind
    char* out = Allocate(size);
    m_index.push_back(out);
    std::memcpy(out, &number, sizeof number);
    out += sizeof number;
    *out++ = oem ? kOemDetail : 0;
    out = PutVarint(out, kinds.size());
    out = PutVarint(out, nineSize);
    out = PutVarint(out, textSize);
    for (const std::string& kind : kinds) {
        out = PutVarint(out, kind.size());
        std::memcpy(out, kind.data(), kind.size());
        out += kind.size();
    }
    return out;
}

void ErrorStore::Add(std::int32_t number, const Lines& kinds, const Lines& tagNineLines, const Lines& textLines) {
    char* out = AddBlock(number, kinds, JoinedSize(tagNineLines), JoinedSize(textLines), false);
    out = PutJoined(out, tagNineLines);
    PutJoined(out, textLines);
}

void ErrorStore::AddOem(std::int32_t number, std::span<const std::string> kinds, std::string_view oemNine,
                        std::string_view oemText) {
    char* out = AddBlock(number, kinds, oemNine.size(), oemText.size(), true);
    if (!oemNine.empty()) std::memcpy(out, oemNine.data(), oemNine.size());
    out += oemNine.size();
    if (!oemText.empty()) std::memcpy(out, oemText.data(), oemText.size());
}

char* ErrorStore::Allocate(std::size_t size) {
    if (size > kSharedRecordLimit) {
        // The bytes are left uninitialised: pages are touched only when the
        // record is copied in.
        Grow(m_chunks);
        Chunk own{AllocateLargeBlock(size), size};
        char* p = own.data.get();
        m_chunks.push_back(std::move(own));
        return p;
    }
    if (size > m_nFillLeft) {
        // A few errors take a small chunk; the chunks double up to their
        // full size as errors keep coming.
        const std::size_t chunkSize = m_nChunkSize == 0 ? kFirstChunkSize : std::min(kChunkSize, 2 * m_nChunkSize);
        Grow(m_chunks);
        Chunk fresh{AllocateLargeBlock(chunkSize), chunkSize};
        m_pFill = fresh.data.get();
        m_nFillLeft = chunkSize;
        m_nChunkSize = chunkSize;
        m_chunks.push_back(std::move(fresh));
    }
    char* p = m_pFill;
    m_pFill += size;
    m_nFillLeft -= size;
    return p;
}

std::int32_t ErrorStore::Number(std::size_t i) const {
    std::int32_t number;
    std::memcpy(&number, m_index.at(i), sizeof number);
    return number;
}

std::string_view ErrorStore::FirstKind(std::size_t i) const {
    const BlockHead head = ReadHead(m_index.at(i));
    if (head.kinds == 0) return {};
    const char* in = head.rest;
    const std::size_t length = GetVarint(in);
    return {in, length};
}

StoredRecordView ErrorStore::View(std::size_t i) const {
    const BlockHead head = ReadHead(m_index.at(i));
    StoredRecordView view;
    view.number = head.number;
    char* in = head.rest;
    view.kinds.reserve(head.kinds);
    for (std::size_t k = 0; k < head.kinds; ++k) {
        const char* at = in;
        const std::size_t length = GetVarint(at);
        view.kinds.emplace_back(at, length);
        in += (at - in) + length;
    }
    if (*head.flag == kOemDetail) {
        OemToAnsiInPlace(in, head.nineSize + head.textSize);
        *head.flag = 0;
    }
    SplitLines({in, head.nineSize}, view.tagNineLines);
    SplitLines({in + head.nineSize, head.textSize}, view.textLines);
    return view;
}

DocRecord ErrorStore::Record(std::size_t i) const {
    const StoredRecordView view = View(i);
    auto copy = [](const std::vector<std::string_view>& lines) { return Lines(lines.begin(), lines.end()); };
    return DocRecord{view.number, copy(view.kinds), copy(view.tagNineLines), copy(view.textLines)};
}

void ErrorStore::Clear() {
    // Swapping with empty vectors gives their memory back too.
    std::vector<char*>().swap(m_index);
    std::vector<Chunk>().swap(m_chunks);
    m_pFill = nullptr;
    m_nFillLeft = 0;
    m_nChunkSize = 0;
}

std::size_t ErrorStore::BytesAllocated() const {
    std::size_t n = m_index.capacity() * sizeof(char*) + m_chunks.capacity() * sizeof(Chunk);
    for (const Chunk& chunk : m_chunks) n += chunk.size;
    return n;
}

}  // namespace tovlin
