#pragma once
/// Reader and writer of the archive layout of dict.dat: little-endian counts
/// and length-prefixed strings.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/io.h"

namespace tovlin {

/// A short, damaged or unwritable archive.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A loading or storing archive over a byte source or sink.
class Archive {
public:
    /// Loading archive; `size` is the number of bytes the source holds, used to
    /// refuse lengths and counts that cannot fit in what is left, and to bound
    /// the memory that the strings read may take (see ReadString).
    Archive(ByteSource& source, std::uint64_t size);
    /// Storing archive.
    explicit Archive(ByteSink& sink);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsLoading() const { return m_source != nullptr; }
    bool IsStoring() const { return m_sink != nullptr; }

    /// Bytes not yet read (loading).
    std::uint64_t Remaining() const { return m_consumed < m_size ? m_size - m_consumed : 0; }
    /// How many more strings the archive could still give (loading): room
    /// reserved for more could never be filled.
    std::uint64_t StringsThatFit() const;

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    std::uint64_t ReadU64();
    /// Reads a string in any of the archive's forms (single-byte or UTF-16,
    /// 1/2/4/8-byte length prefix). UTF-16 text becomes 1251; the text is cut
    /// at its first NUL. Each string is charged its length and a fixed amount
    /// for the bookkeeping of whatever keeps it; past 4 × the archive's size
    /// plus 16 MiB in all the archive counts as damaged, so that a small file
    /// of countless empty strings cannot take unbounded memory.
    std::string ReadString();

    void WriteU8(std::uint8_t v);
    void WriteU16(std::uint16_t v);
    void WriteU32(std::uint32_t v);
    void WriteU64(std::uint64_t v);
    /// Writes a single-byte string with the shortest length prefix.
    void WriteString(const std::string& s);

    /// Writes out what is buffered (storing).
    void Flush();

private:
    void ReadBytes(char* dst, std::size_t n);
    std::uint64_t MemoryLimit() const;
    std::uint64_t ReadLength(bool& wide);

    ByteSource* m_source = nullptr;
    ByteSink* m_sink = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_consumed = 0;
    std::uint64_t m_charged = 0;  // memory the strings read are taken to need
    std::string m_buf;            // read-ahead (loading) or pending output (storing)
    std::size_t m_bufPos = 0;
};

}  // namespace tovlin
