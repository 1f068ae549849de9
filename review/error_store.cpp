#include "review/error_store.h"

#include <cstring>
#include <stdexcept>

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

std::size_t LinesSize(const Lines& lines) {
    std::size_t n = VarintSize(lines.size());
    for (const std::string& line : lines) n += VarintSize(line.size()) + line.size();
    return n;
}

char* PutLines(char* out, const Lines& lines) {
    for (const std::string& line : lines) {
        out = PutVarint(out, line.size());
        std::memcpy(out, line.data(), line.size());
        out += line.size();
    }
    return out;
}

void GetLines(const char*& in, std::size_t count, std::vector<std::string_view>& out) {
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t length = GetVarint(in);
        out.emplace_back(in, length);
        in += length;
    }
}

// Makes room for one more element, doubling as push_back would, so that the
// push_back after it cannot throw.
template <class T>
void Grow(std::vector<T>& v) {
    if (v.size() == v.capacity()) v.reserve(v.empty() ? 16 : 2 * v.size());
}

}  // namespace

// A block: the number (4 bytes), the three line counts, then the lines of
// the kinds, field 9 and the text, each as its length and its bytes.
void ErrorStore::Add(std::int32_t number, const Lines& kinds, const Lines& tagNineLines, const Lines& textLines) {
    const std::size_t size = sizeof number + LinesSize(kinds) + LinesSize(tagNineLines) + LinesSize(textLines);
    Grow(m_index);  // before the block, so that a failure leaves no block behind
    char* out = Allocate(size);
    char* const block = out;
    std::memcpy(out, &number, sizeof number);
    out += sizeof number;
    out = PutVarint(out, kinds.size());
    out = PutVarint(out, tagNineLines.size());
    out = PutVarint(out, textLines.size());
    out = PutLines(out, kinds);
    out = PutLines(out, tagNineLines);
    PutLines(out, textLines);
    m_index.push_back(block);
}

char* ErrorStore::Allocate(std::size_t size) {
    if (size > kSharedRecordLimit) {
        // `new char[]` leaves the bytes uninitialised: pages are touched only
        // when the record is copied in.
        Grow(m_chunks);
        Chunk own{std::unique_ptr<char[]>(new char[size]), size};
        char* p = own.data.get();
        m_chunks.push_back(std::move(own));
        return p;
    }
    if (size > m_nFillLeft) {
        Grow(m_chunks);
        Chunk fresh{std::unique_ptr<char[]>(new char[kChunkSize]), kChunkSize};
        m_pFill = fresh.data.get();
        m_nFillLeft = kChunkSize;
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
    const char* in = m_index.at(i) + sizeof(std::int32_t);
    const std::size_t kinds = GetVarint(in);
    GetVarint(in);
    GetVarint(in);
    if (kinds == 0) return {};
    const std::size_t length = GetVarint(in);
    return {in, length};
}

StoredRecordView ErrorStore::View(std::size_t i) const {
    StoredRecordView view;
    const char* in = m_index.at(i);
    std::memcpy(&view.number, in, sizeof view.number);
    in += sizeof view.number;
    const std::size_t kinds = GetVarint(in);
    const std::size_t nine = GetVarint(in);
    const std::size_t text = GetVarint(in);
    GetLines(in, kinds, view.kinds);
    GetLines(in, nine, view.tagNineLines);
    GetLines(in, text, view.textLines);
    return view;
}

DocRecord ErrorStore::Record(std::size_t i) const {
    const StoredRecordView view = View(i);
    auto copy = [](const std::vector<std::string_view>& lines) { return Lines(lines.begin(), lines.end()); };
    return DocRecord{view.number, copy(view.kinds), copy(view.tagNineLines), copy(view.textLines)};
}

void ErrorStore::Clear() {
    // Swapping with empty vectors gives their memory back too.
    std::vector<const char*>().swap(m_index);
    std::vector<Chunk>().swap(m_chunks);
    m_pFill = nullptr;
    m_nFillLeft = 0;
}

std::size_t ErrorStore::BytesAllocated() const {
    std::size_t n = m_index.capacity() * sizeof(const char*) + m_chunks.capacity() * sizeof(Chunk);
    for (const Chunk& chunk : m_chunks) n += chunk.size;
    return n;
}

}  // namespace tovlin
