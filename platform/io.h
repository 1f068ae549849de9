#pragma once
/// Byte sources and sinks. File access goes through these small interfaces so
/// that error paths (failed opens, short reads, failed writes) can be tested.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovlin {

/// A failed open, read or write.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Where bytes come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Reads up to `size` bytes into `buf`; returns the count, 0 at the end.
    /// Throws IoError when the read fails.
    virtual std::size_t Read(char* buf, std::size_t size) = 0;
};

/// Where bytes go.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    /// Writes all `size` bytes or throws IoError.
    virtual void Write(const char* data, std::size_t size) = 0;
    void Write(std::string_view s) { Write(s.data(), s.size()); }
};

/// A file opened for reading; the path is UTF-8.
class FileSource : public ByteSource {
public:
    /// Throws IoError when the file cannot be opened.
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t Read(char* buf, std::size_t size) override;
    /// Length in bytes at the time of opening (0 for pipes and devices).
    std::uint64_t Length() const { return m_length; }
    void Close();

private:
    int m_fd = -1;
    std::uint64_t m_length = 0;
};

/// Bytes held in memory; `chunk` limits each read, to exercise buffer edges.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view data, std::size_t chunk = SIZE_MAX)
        : m_data(data), m_chunk(chunk == 0 ? 1 : chunk) {}
    std::size_t Read(char* buf, std::size_t size) override;

private:
    std::string_view m_data;
    std::size_t m_chunk;
    std::size_t m_pos = 0;
};

/// A file created (or truncated) for writing; the path is UTF-8.
class FileSink : public ByteSink {
public:
    /// Throws IoError when the file cannot be created.
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void Write(const char* data, std::size_t size) override;
    using ByteSink::Write;
    /// Flushes to disk and closes; throws IoError when that fails.
    void Close();

private:
    std::FILE* m_file = nullptr;
};

/// Collects written bytes in a string.
class StringSink : public ByteSink {
public:
    void Write(const char* data, std::size_t size) override { m_data.append(data, size); }
    using ByteSink::Write;
    const std::string& Data() const { return m_data; }

private:
    std::string m_data;
};

/// Replaces the file at `path` with `bytes`: writes a temporary file in the
/// same folder and renames it over the target only once it is complete, so a
/// failure leaves the old file as it was. A file that may not be written is
/// not replaced. Throws IoError.
void ReplaceFileContents(const std::string& path, std::string_view bytes);

/// Reads a whole file into memory; throws IoError.
std::string ReadWholeFile(const std::string& path);

}  // namespace tovlin
