#pragma once
/// Byte sources and sinks. File access goes through these small interfaces so
/// that error paths (failed opens, short reads, failed writes) can be tested.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovlin {

/// A failed open, read or write, with the system's error number when it gave one.
class IoError : public std::runtime_error {
public:
    explicit IoError(const std::string& what, int error = 0) : std::runtime_error(what), m_error(error) {}
    /// The errno value behind the failure, or 0.
    int Error() const { return m_error; }

private:
    int m_error;
};

/// A read given up because the one waiting for it no longer wanted it.
class ReadCancelled : public std::runtime_error {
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
    /// Length in bytes when it is known up front, else 0.
    virtual std::uint64_t Length() const { return 0; }
};

/// Where bytes go.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    /// Takes all `size` bytes (it may hold them back until Flush) or throws
    /// IoError.
    virtual void Write(const char* data, std::size_t size) = 0;
    void Write(std::string_view s) { Write(s.data(), s.size()); }
    /// Hands on whatever is held back; throws IoError.
    virtual void Flush() {}
    /// Flushes and lets go of the destination; throws IoError. Nothing may be
    /// written afterwards.
    virtual void Close() { Flush(); }
    /// Lets go of the destination without completing it, after a failure
    /// elsewhere. A sink that puts a new file in place only at Close leaves
    /// the old file as it was; one that writes straight through hands on what
    /// it holds back, as Close does, since what it passed on cannot be taken
    /// back. Throws IoError.
    virtual void Abandon() { Close(); }
};

/// The system calls behind writing files. Calls to system functions are
/// wrapped for testability: a test derives from this class to make one of
/// them fail, as a full disk or a failing network share would.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual int Open(const char* path, int flags, unsigned mode);
    /// As write(2): the count written, which may be short, or -1.
    virtual long Write(int fd, const char* data, std::size_t size);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int Link(const char* from, const char* to);
    /// Gives the open file `fd`, made without a name, the name `to`, which
    /// must be free (as link(2): EEXIST when it is taken, never followed).
    /// On Windows the file, made under a name but marked for deletion, is
    /// kept and moved to `to`.
    virtual int LinkOpen(int fd, const char* to);

    /// The calls as the system makes them.
    static FileCalls& System();
};

/// Whether a read of a FileSource may wait for data that has not arrived.
enum class Waiting {
    /// Reads of a pipe wait for its writer (the export, a named input file).
    Allowed,
    /// Neither the open nor any read ever waits: a pipe or device with nothing
    /// to give at once fails to read (files read at start-up, which must
    /// never hang the program).
    Never,
};

/// A file opened for reading; the path is UTF-8.
class FileSource : public ByteSource {
public:
    /// Called again and again while a read waits for input; returning false
    /// gives the read up.
    using WaitHandler = std::function<bool()>;
    /// How long a read waits before it calls the wait handler again.
    static constexpr int kWaitSliceMs = 50;

    /// Throws IoError when the file cannot be opened; errno tells why.
    explicit FileSource(const std::string& path, Waiting waiting = Waiting::Allowed);
    /// The same, but opening and reading never block: when a FIFO, a terminal
    /// or a device has no input at hand, a read calls `onWait` before it waits
    /// and again after every kWaitSliceMs of waiting, and throws
    /// ReadCancelled once `onWait` returns false. A FIFO without a writer
    /// waits for one this way (the window's export).
    FileSource(const std::string& path, WaitHandler onWait);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t Read(char* buf, std::size_t size) override;
    /// Length in bytes at the time of opening (0 for pipes and devices).
    std::uint64_t Length() const override { return m_length; }
    /// Whether it is a regular file, not a pipe, a device or a socket, which
    /// may never end.
    bool IsRegular() const { return m_regular; }
    void Close();
    /// The system's descriptor of the open file (-1 once closed), for the
    /// platform layer's own calls.
    int Descriptor() const { return m_fd; }

private:
    // Opens and checks the file; returns whether it is a plain file.
    bool Open(const std::string& path, bool nonBlocking);

    int m_fd = -1;
    std::uint64_t m_length = 0;
    WaitHandler m_onWait;
    bool m_polled = false;  // reads wait through poll(), never in read()
    bool m_regular = false;
};

/// Bytes held in memory; `chunk` limits each read, to exercise buffer edges.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view data, std::size_t chunk = SIZE_MAX)
        : m_data(data), m_chunk(chunk == 0 ? 1 : chunk) {}
    std::size_t Read(char* buf, std::size_t size) override;
    std::uint64_t Length() const override { return m_data.size(); }

private:
    std::string_view m_data;
    std::size_t m_chunk;
    std::size_t m_pos = 0;
};

/// The folder that holds `path`: "." for a bare name.
std::string FolderOf(const std::string& path);

/// What the file system holds at `path`, links followed: nothing (or nothing
/// this user may look at), a regular file, a folder, or something else (a
/// device, a pipe, a socket).
enum class PathKind { None, RegularFile, Folder, Other };
PathKind KindOfPath(const std::string& path);

/// Whether the file at `path` exists and must not be written: its permissions
/// refuse this user, or it carries no write permission for anyone, which
/// marks it read-only on purpose even for root, whom permissions do not stop.
bool IsWriteProtected(const std::string& path);

/// A file created or emptied for writing; the path is UTF-8. Bytes are held
/// back in a buffer of 64 KiB and written when it fills, at Flush and at Close.
class FileSink : public ByteSink {
public:
    /// How long a write to a pipe or device opened with Waiting::Never waits
    /// for its reader to take anything before it fails.
    static constexpr int kWriteStallMs = 5000;

    /// Throws IoError when the file cannot be created, or exists and
    /// IsWriteProtected (it is then left as it was). With Waiting::Never a
    /// FIFO that no one reads fails to open at once (ENXIO), and a write
    /// that its reader takes nothing of for kWriteStallMs fails.
    explicit FileSink(const std::string& path, FileCalls& calls = FileCalls::System(),
                      Waiting waiting = Waiting::Allowed);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void Write(const char* data, std::size_t size) override;
    using ByteSink::Write;
    void Flush() override;
    /// Flushes and closes; throws IoError when either fails.
    void Close() override;

private:
    void WriteOut(const char* data, std::size_t size);

    FileCalls& m_calls;
    int m_fd = -1;
    std::string m_buf;
};

/// Writes to a stdio stream that stays open (standard output).
class StreamSink : public ByteSink {
public:
    explicit StreamSink(std::FILE* stream) : m_stream(stream) {}
    void Write(const char* data, std::size_t size) override;
    using ByteSink::Write;
    void Flush() override;

private:
    std::FILE* m_stream;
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

/// The file that `path` names once symbolic links are followed, also when the
/// last link points to a file that does not exist yet. Throws IoError for a
/// loop of links.
std::string ResolveLinks(const std::string& path);

/// Whether two paths name the same existing file, whatever the spelling.
bool IsSameFile(const std::string& a, const std::string& b);

/// A new version of the file at `path`, written beside it and put in its
/// place only when it is whole. The bytes go to a new file in the same
/// folder, with the old file's permissions and owner; at Close they are
/// flushed to disk and only then take the old file's place by a rename,
/// after which the folder is flushed too. A symbolic link at `path` stays and
/// its target is replaced.
///
/// Where the system can, the new file counts for nothing until Close names it
/// just before the rename, so that a crash or a kill leaves nothing behind:
/// Linux makes it without a name, Windows marks it for deletion when its
/// handle closes until then. Elsewhere, or where the file system refuses, it
/// is created exclusively under a fresh name, never through a file or link
/// already there. Any failure, Abandon, or the sink's
/// end without Close leaves the old file whole and removes the new one.
class ReplacingFileSink : public ByteSink {
public:
    /// Throws IoError when the new file cannot be made, or when the file at
    /// `path` IsWriteProtected or is not a regular file (it is not replaced).
    explicit ReplacingFileSink(const std::string& path, FileCalls& calls = FileCalls::System());
    ~ReplacingFileSink() override;
    ReplacingFileSink(const ReplacingFileSink&) = delete;
    ReplacingFileSink& operator=(const ReplacingFileSink&) = delete;

    void Write(const char* data, std::size_t size) override;
    using ByteSink::Write;
    /// Writes out what is held back, to the new file.
    void Flush() override;
    /// Puts the new file in place; throws IoError, the old file then whole.
    void Close() override;
    /// Removes the new file; the old one stays as it was.
    void Abandon() override { Discard(); }

private:
    void Discard();
    [[noreturn]] void Fail(int error);
    void GiveName();

    FileCalls& m_calls;
    std::string m_path;    // as given, for messages
    std::string m_target;  // the file that is replaced, links followed
    std::string m_temp;    // the new file's name; empty while it has none
    int m_fd = -1;
    enum class State { Open, Closed, GivenUp } m_state = State::GivenUp;
    std::string m_buf;
};

/// Replaces the file at `path` with `bytes` through a ReplacingFileSink.
/// Throws IoError.
void ReplaceFileContents(const std::string& path, std::string_view bytes, FileCalls& calls = FileCalls::System());

/// Keeps the bytes of the file at `path` (links followed) under a new name
/// beside it, "NAME.bak", or "NAME.bak1", "NAME.bak2", ... when that is taken;
/// no existing file is ever overwritten. Needs no read permission where the
/// file system can link the file under a second name; copies it otherwise.
/// Returns the new name; throws IoError.
std::string KeepCopyBeside(const std::string& path, FileCalls& calls = FileCalls::System());

/// Reads a whole file into memory; throws IoError.
std::string ReadWholeFile(const std::string& path);

}  // namespace tovlin
