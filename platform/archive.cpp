/*
 * Reads and writes little-endian numbers and length-prefixed strings through one buffer, which
 * holds read-ahead when loading and pending output when storing. Reads go through ReadBytes, which
 * refills the buffer and counts the bytes handed out. That count and the declared size let
 * ReadString refuse a length before it allocates, and a running charge bounds the memory of many
 * strings together. Writes gather in the buffer and reach the sink when it fills or on Flush,
 * which a storing caller must call after its last write.
 */
#include "platform/archive.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"

namespace tovlin {

namespace {
constexpr std::size_t kBufferSize = 4096;
// What a string read is taken to cost besides its bytes: a string object and
// an index slot or two in whatever keeps it.
constexpr std::uint64_t kBytesPerString = 64;
constexpr std::uint64_t kMemoryPerArchiveByte = 4;
constexpr std::uint64_t kMemoryAnyArchive = 16u << 20;
}  // namespace

// The source is kept by pointer, so it must outlive the archive; the same goes for the sink below.
Archive::Archive(ByteSource& source, std::uint64_t size) : m_source(&source), m_size(size) {}

Archive::Archive(ByteSink& sink) : m_sink(&sink) {}

// Nothing is flushed here: output still in the buffer is dropped with it.
Archive::~Archive() = default;

std::uint64_t Archive::MemoryLimit() const {
    // Sizes too large to multiply are capped so that the sum in the return cannot wrap round to a
    // small limit. An archive of 1000000 bytes may take 4000000 + 16777216 = 20777216 bytes.
    const std::uint64_t perByte = m_size > (UINT64_MAX - kMemoryAnyArchive) / kMemoryPerArchiveByte
                                      ? UINT64_MAX - kMemoryAnyArchive
                                      : m_size * kMemoryPerArchiveByte;
    return perByte + kMemoryAnyArchive;
}

std::uint64_t Archive::StringsThatFit() const {
    // Every string takes at least a byte of the archive and its charge.
    const std::uint64_t budget = m_charged < MemoryLimit() ? MemoryLimit() - m_charged : 0;
    // For an unread archive of 1 MiB the budget is 20971520 bytes, which gives 327680 strings,
    // fewer than the 1048576 that its bytes alone would allow.
    return std::min(Remaining(), budget / kBytesPerString);
}

void Archive::ReadBytes(char* dst, std::size_t n) {
    while (n > 0) {
        if (m_bufPos == m_buf.size()) {
            m_buf.resize(kBufferSize);
            // The source may give fewer bytes than asked for. Shrinking the buffer to what came
            // makes its size mark the end of valid data, on which the refill test relies; 0 bytes
            // means the end.
            std::size_t got = m_source->Read(m_buf.data(), kBufferSize);
            m_buf.resize(got);
            m_bufPos = 0;
            if (got == 0) throw ArchiveError("unexpected end of archive");
        }
        std::size_t take = std::min(n, m_buf.size() - m_bufPos);
        std::memcpy(dst, m_buf.data() + m_bufPos, take);
        m_bufPos += take;
        // Bytes count when handed out, not when buffered, so Remaining() is right in the middle of
        // a buffer.
        m_consumed += take;
        dst += take;
        n -= take;
    }
}

std::uint8_t Archive::ReadU8() {
    unsigned char b[1];
    ReadBytes(reinterpret_cast<char*>(b), 1);
    return b[0];
}

std::uint16_t Archive::ReadU16() {
    unsigned char b[2];
    ReadBytes(reinterpret_cast<char*>(b), 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t Archive::ReadU32() {
    unsigned char b[4];
    ReadBytes(reinterpret_cast<char*>(b), 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::uint64_t Archive::ReadU64() {
    // Two statements fix the order, low half first; within one expression the two reads could run
    // in either order.
    std::uint64_t lo = ReadU32();
    std::uint64_t hi = ReadU32();
    return lo | (hi << 32);
}

// Each prefix size has a top value that means "a longer one follows". The bytes FF FE FF 05
// announce five UTF-16 units: FF leads to the word 0xFFFE, the marker, after which the prefix
// starts afresh with 05. A second 0xFFFE is then a plain length of 65534.
std::uint64_t Archive::ReadLength(bool& wide) {
    wide = false;
    std::uint8_t b = ReadU8();
    if (b < 0xFF) return b;
    std::uint16_t w = ReadU16();
    if (w == 0xFFFE) {
        // UTF-16 marker; the real length prefix follows.
        wide = true;
        b = ReadU8();
        if (b < 0xFF) return b;
        w = ReadU16();
    }
    if (w < 0xFFFF) return w;
    std::uint32_t d = ReadU32();
    if (d < 0xFFFFFFFFu) return d;
    std::uint64_t q = ReadU64();
    if (q > 0x7FFFFFFFu) throw ArchiveError("string length out of range");
    return q;
}

std::string Archive::ReadString() {
    bool wide = false;
    const std::uint64_t count = ReadLength(wide);
    const std::uint64_t bytes = wide ? count * 2 : count;
    // A length that the rest of the archive cannot hold is damage, not a
    // reason to allocate.
    if (bytes > Remaining()) throw ArchiveError("string longer than the archive");
    // The charge is made before the allocation, so a string over the limit never takes its memory.
    m_charged += kBytesPerString + bytes;
    if (m_charged > MemoryLimit()) throw ArchiveError("more strings than memory allows for an archive of this size");
    std::string raw(static_cast<std::size_t>(bytes), '\0');
    ReadBytes(raw.data(), raw.size());
    if (!wide) {
        // The cut comes after the full length was read, so the next read starts behind the string
        // and not at its NUL.
        auto nul = raw.find('\0');
        if (nul != std::string::npos) raw.resize(nul);
        return raw;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(count));
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    for (std::size_t i = 0; i < count; ++i) {
        char16_t u = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        if (u == 0) break;
        // A high surrogate gives one '?', with its low half skipped if that follows. Without a low
        // half just the one unit is used up, and the next is converted by itself.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
            char16_t lo = static_cast<char16_t>(p[2 * i + 2] | (p[2 * i + 3] << 8));
            if (lo >= 0xDC00 && lo <= 0xDFFF) ++i;  // one substitute for the pair
            out += '?';
            continue;
        }
        out += static_cast<char>(UnicodeToAnsi(u));
    }
    return out;
}

void Archive::WriteU8(std::uint8_t v) {
    m_buf += static_cast<char>(v);
    if (m_buf.size() >= kBufferSize) Flush();
}

void Archive::WriteU16(std::uint16_t v) {
    WriteU8(static_cast<std::uint8_t>(v));
    WriteU8(static_cast<std::uint8_t>(v >> 8));
}

void Archive::WriteU32(std::uint32_t v) {
    WriteU16(static_cast<std::uint16_t>(v));
    WriteU16(static_cast<std::uint16_t>(v >> 16));
}

void Archive::WriteU64(std::uint64_t v) {
    WriteU32(static_cast<std::uint32_t>(v));
    WriteU32(static_cast<std::uint32_t>(v >> 32));
}

void Archive::WriteString(const std::string& s) {
    const std::uint64_t n = s.size();
    // The two-byte form stops below 0xFFFE, since that word would read back as the UTF-16 marker.
    // So 254 is written as FE, 255 as FF FF 00, and 65534 as FF FF FF FE FF 00 00.
    if (n < 0xFF) {
        WriteU8(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteU8(0xFF);
        WriteU16(static_cast<std::uint16_t>(n));
    } else if (n < 0xFFFFFFFFu) {
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(static_cast<std::uint32_t>(n));
    } else {
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(0xFFFFFFFFu);
        WriteU64(n);
    }
    // A string that would fill the buffer goes straight to the sink. Flushing first keeps its
    // prefix, and all that was written earlier, ahead of it.
    if (m_buf.size() + s.size() >= kBufferSize) {
        Flush();
        m_sink->Write(s.data(), s.size());
    } else {
        m_buf += s;
    }
}

void Archive::Flush() {
    // On a loading archive the buffer holds input, so there is nothing to write.
    if (!m_sink || m_buf.empty()) return;
    m_sink->Write(m_buf.data(), m_buf.size());
    m_buf.clear();
}

}  // namespace tovlin
