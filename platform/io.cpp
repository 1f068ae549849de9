#include "platform/io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/io_system.h"

namespace tovlin {

namespace {

constexpr std::size_t kSinkBuffer = 64 * 1024;
constexpr int kMaxNameTries = 100;

std::string ErrnoText(const char* what, const std::string& path) {
    return std::string(what) + (path.empty() ? "" : " ") + path + ": " + std::strerror(errno);
}

[[noreturn]] void ThrowErrno(const char* what, const std::string& path, int error) {
    errno = error;
    throw IoError(ErrnoText(what, path), error);
}

// Writes all of `size` bytes, going on after short writes. Returns false with
// errno set when the system refuses; a write that makes no progress counts as
// a full disk, and so does a pipe opened without waiting whose reader takes
// nothing for FileSink::kWriteStallMs.
bool WriteAll(FileCalls& calls, int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const long n = calls.Write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int ready = sys::WaitForOutput(fd, FileSink::kWriteStallMs);
            if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
            if (ready == 0) errno = ETIMEDOUT;
            return false;
        }
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A name beside `target` that is likely free: the name and six random
// letters, as mkstemp makes them.
std::string FreshName(const std::string& target) {
    static std::mt19937_64 random{std::random_device{}()};
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = target + ".";
    for (int k = 0; k < 6; ++k) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// A name beside `target` that no file has yet, created for writing only by
// us (O_EXCL, never through a link), as mkstemp does.
int CreateFreshFile(const std::string& target, unsigned mode, std::string& name, FileCalls& calls) {
    for (int i = 0; i < kMaxNameTries; ++i) {
        name = FreshName(target);
        const int fd = calls.Open(name.c_str(), sys::kOpenNewFile, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// A new file beside `target` that the system removes if the program dies
// before LinkOpen names it, where the system can make one; else -1. Linux
// makes it without a name in the folder; Windows under a fresh name, marked
// for deletion until it is named.
int OpenUnnamedFile(const std::string& target, unsigned mode, FileCalls& calls) {
#if defined(TOVLIN_HAVE_UNNAMED_FILES)
    const int fd = calls.Open(FolderOf(target).c_str(), sys::kOpenUnnamedFile, mode);
    if (fd < 0) return -1;
    if (sys::CanLinkOpen(fd)) return fd;
    calls.Close(fd);
#elif defined(TOVLIN_HAVE_DOOMED_FILES)
    for (int i = 0; i < kMaxNameTries; ++i) {
        const int fd = calls.Open(FreshName(target).c_str(), sys::kOpenDoomedFile, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
#else
    (void)target, (void)mode, (void)calls;
#endif
    return -1;
}

// Copies the regular file `from` into the new file `to`, which must not exist.
// Returns false with errno set; EEXIST when `to` is taken.
bool CopyToNewFile(const std::string& from, const std::string& to, const sys::FileStatus& like, FileCalls& calls) {
    const int in = sys::OpenToRead(from, false);
    if (in < 0) return false;
    const int out = calls.Open(to.c_str(), sys::kOpenNewFile, 0600);
    if (out < 0) {
        const int e = errno;
        sys::CloseFile(in);
        errno = e;
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        const long n = sys::ReadSome(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!WriteAll(calls, out, buf, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ok = ok && sys::TakePermissions(out, like) == 0 && calls.Fsync(out) == 0;
    int e = errno;
    if (calls.Close(out) != 0 && ok) {
        ok = false;
        e = errno;
    }
    sys::CloseFile(in);
    if (!ok) {
        sys::RemoveFile(to);
        errno = e == EEXIST ? EIO : e;  // EEXIST is kept for a taken name
    }
    return ok;
}

}  // namespace

FileCalls& FileCalls::System() {
    static FileCalls calls;
    return calls;
}

FileSource::FileSource(const std::string& path, Waiting waiting) { Open(path, waiting == Waiting::Never); }

FileSource::FileSource(const std::string& path, WaitHandler onWait) : m_onWait(std::move(onWait)) {
    // A plain file always has its bytes at hand: it is read the usual way.
    // Anything else may have none yet; a FIFO without a writer even reads as
    // ended in read(), so the system is asked whether one has come.
    m_polled = !Open(path, true);
    if (!m_polled) sys::MakeBlocking(m_fd);
}

bool FileSource::Open(const std::string& path, bool nonBlocking) {
    m_fd = sys::OpenToRead(path, !nonBlocking);
    if (m_fd < 0) ThrowErrno("cannot open", path, errno);
    sys::FileStatus st;
    if (sys::StatusOf(m_fd, st) != 0) {
        const int e = errno;
        Close();
        ThrowErrno("cannot stat", path, e);
    }
    if (st.directory) {
        Close();
        ThrowErrno("cannot read", path, EISDIR);
    }
    m_regular = st.regular;
    if (m_regular) m_length = st.size;
    return m_regular;
}

FileSource::~FileSource() { Close(); }

void FileSource::Close() {
    if (m_fd >= 0) sys::CloseFile(m_fd);
    m_fd = -1;
}

std::size_t FileSource::Read(char* buf, std::size_t size) {
    if (m_fd < 0) throw IoError("read from a closed file");
    for (;;) {
        // Whenever no input is at hand, the wait handler runs before the
        // read waits, and then after each slice of waiting.
        for (int slice = 0; m_polled;) {
            const int ready = sys::WaitForInput(m_fd, slice);
            if (ready > 0) break;  // readable, ended or failed: the read says which
            if (ready < 0 && errno != EINTR) ThrowErrno("read failed", std::string(), errno);
            if (ready == 0) {
                if (!m_onWait()) throw ReadCancelled("read given up");
                slice = kWaitSliceMs;
            }
        }
        const long n = sys::ReadSome(m_fd, buf, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        const int error = errno;
        if (m_polled && (error == EAGAIN || error == EWOULDBLOCK)) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) throw IoError("read failed: no data without waiting", error);
        throw IoError(std::string("read failed: ") + std::strerror(error), error);
    }
}

std::size_t MemorySource::Read(char* buf, std::size_t size) {
    std::size_t n = std::min({size, m_chunk, m_data.size() - m_pos});
    std::memcpy(buf, m_data.data() + m_pos, n);
    m_pos += n;
    return n;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of(sys::kSeparators);
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

PathKind KindOfPath(const std::string& path) {
    sys::FileStatus st;
    if (sys::StatusOf(path, st) != 0) return PathKind::None;
    return st.regular ? PathKind::RegularFile : st.directory ? PathKind::Folder : PathKind::Other;
}

bool IsWriteProtected(const std::string& path) {
    sys::FileStatus st;
    if (sys::StatusOf(path, st) != 0) return false;  // nothing there to protect
    return st.noWriteBits || !sys::MayWrite(path);
}

FileSink::FileSink(const std::string& path, FileCalls& calls, Waiting waiting) : m_calls(calls) {
    // Opened without O_TRUNC: a file that turns out to be write-protected must
    // be refused before anything of it is lost.
    m_fd = calls.Open(path.c_str(), waiting == Waiting::Never ? sys::kOpenToWriteNoWait : sys::kOpenToWrite, 0666);
    if (m_fd < 0) ThrowErrno("cannot create", path, errno);
    sys::FileStatus st;
    int error = 0;
    if (sys::StatusOf(m_fd, st) != 0)
        error = errno;
    else if (st.noWriteBits)
        error = EACCES;
    else if (st.regular && sys::Truncate(m_fd) != 0)
        error = errno;
    if (error != 0) {
        calls.Close(m_fd);
        m_fd = -1;
        ThrowErrno("cannot write", path, error);
    }
}

FileSink::~FileSink() {
    // Reached without Close only on a failure path: what is held back is
    // dropped rather than written behind the caller's back.
    if (m_fd >= 0) m_calls.Close(m_fd);
}

void FileSink::WriteOut(const char* data, std::size_t size) {
    if (!WriteAll(m_calls, m_fd, data, size)) ThrowErrno("write failed", "", errno);
}

void FileSink::Write(const char* data, std::size_t size) {
    if (m_fd < 0) throw IoError("write to a closed file");
    if (m_buf.size() + size > kSinkBuffer) Flush();
    if (size >= kSinkBuffer) {
        WriteOut(data, size);
    } else {
        m_buf.append(data, size);
    }
}

void FileSink::Flush() {
    if (m_fd < 0 || m_buf.empty()) return;
    // Whatever happens, the bytes are not offered twice.
    std::string pending;
    pending.swap(m_buf);
    WriteOut(pending.data(), pending.size());
}

void FileSink::Close() {
    if (m_fd < 0) return;
    try {
        Flush();
    } catch (const IoError&) {
        m_calls.Close(m_fd);
        m_fd = -1;
        throw;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (m_calls.Close(fd) != 0) ThrowErrno("write failed", "", errno);
}

void StreamSink::Write(const char* data, std::size_t size) {
    if (size != 0 && std::fwrite(data, 1, size, m_stream) != size) ThrowErrno("write failed", "", errno);
}

void StreamSink::Flush() {
    if (std::fflush(m_stream) != 0) ThrowErrno("write failed", "", errno);
}

ReplacingFileSink::ReplacingFileSink(const std::string& path, FileCalls& calls)
    : m_calls(calls), m_path(path), m_target(ResolveLinks(path)) {
    sys::FileStatus old;
    const bool exists = sys::StatusOf(m_target, old) == 0;
    if (!exists && errno != ENOENT) ThrowErrno("cannot write", path, errno);
    if (exists && !old.regular) ThrowErrno("cannot replace", path, EINVAL);
    if (exists && IsWriteProtected(m_target)) ThrowErrno("cannot write", path, EACCES);

    // A new file gets the usual permissions through the umask; a replacement
    // starts private and takes the old file's owner and permissions below.
    const unsigned mode = exists ? 0600 : 0644;
    m_fd = OpenUnnamedFile(m_target, mode, calls);
    if (m_fd < 0) m_fd = CreateFreshFile(m_target, mode, m_temp, calls);
    if (m_fd < 0) ThrowErrno("cannot create a new file beside", path, errno);
    m_state = State::Open;
    if (exists) {
        sys::TryTakeOwner(m_fd, old);
        if (sys::TakePermissions(m_fd, old) != 0) Fail(errno);
    }
}

ReplacingFileSink::~ReplacingFileSink() { Discard(); }

void ReplacingFileSink::Discard() {
    if (m_fd >= 0) m_calls.Close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) sys::RemoveFile(m_temp);
    m_temp.clear();
    if (m_state == State::Open) m_state = State::GivenUp;
    m_buf.clear();
}

void ReplacingFileSink::Fail(int error) {
    Discard();
    ThrowErrno("cannot write", m_path, error);
}

void ReplacingFileSink::Write(const char* data, std::size_t size) {
    if (m_state != State::Open) throw IoError("write to a closed file");
    if (m_buf.size() + size > kSinkBuffer) Flush();
    if (size >= kSinkBuffer) {
        if (!WriteAll(m_calls, m_fd, data, size)) Fail(errno);
    } else {
        m_buf.append(data, size);
    }
}

void ReplacingFileSink::Flush() {
    if (m_state != State::Open || m_buf.empty()) return;
    if (!WriteAll(m_calls, m_fd, m_buf.data(), m_buf.size())) Fail(errno);
    m_buf.clear();
}

void ReplacingFileSink::GiveName() {
    for (int i = 0; i < kMaxNameTries; ++i) {
        const std::string name = FreshName(m_target);
        if (m_calls.LinkOpen(m_fd, name.c_str()) == 0) {
            m_temp = name;
            return;
        }
        if (errno != EEXIST) Fail(errno);
    }
    Fail(EEXIST);
}

void ReplacingFileSink::Close() {
    if (m_state == State::Closed) return;
    // A failure has removed the new file already; it must not pass for done.
    if (m_state == State::GivenUp) throw IoError("cannot write " + m_path + ": given up after a failure", EIO);
    Flush();
    if (m_calls.Fsync(m_fd) != 0) Fail(errno);
    // Named only now, whole and on disk: a crash before this leaves nothing.
    if (m_temp.empty()) GiveName();
    const int fd = m_fd;
    m_fd = -1;
    if (m_calls.Close(fd) != 0) Fail(errno);
    if (m_calls.Rename(m_temp.c_str(), m_target.c_str()) != 0) Fail(errno);
    m_temp.clear();
    m_state = State::Closed;
    sys::SyncFolder(FolderOf(m_target), m_calls);
}

void ReplaceFileContents(const std::string& path, std::string_view bytes, FileCalls& calls) {
    ReplacingFileSink sink(path, calls);
    sink.Write(bytes.data(), bytes.size());
    sink.Close();
}

std::string KeepCopyBeside(const std::string& path, FileCalls& calls) {
    const std::string target = ResolveLinks(path);
    sys::FileStatus st;
    if (sys::StatusOf(target, st) != 0) {
        if (errno == ENOENT) return {};  // nothing to keep
        ThrowErrno("cannot keep", path, errno);
    }
    if (!st.regular) ThrowErrno("cannot keep", path, EINVAL);
    for (int i = 0; i < kMaxNameTries; ++i) {
        const std::string name = target + ".bak" + (i == 0 ? std::string() : std::to_string(i));
        // A second name for the same bytes needs no read permission and
        // cannot fail half-way; a copy serves where links are not to be had.
        if (calls.Link(target.c_str(), name.c_str()) == 0 ||
            (errno != EEXIST && CopyToNewFile(target, name, st, calls))) {
            sys::SyncFolder(FolderOf(name), calls);
            return name;
        }
        if (errno != EEXIST) ThrowErrno("cannot keep", path, errno);
    }
    ThrowErrno("cannot keep", path, EEXIST);
}

std::string ReadWholeFile(const std::string& path) {
    FileSource src(path);
    std::string data;
    char buf[65536];
    for (;;) {
        std::size_t n = src.Read(buf, sizeof buf);
        if (n == 0) break;
        data.append(buf, n);
    }
    return data;
}

}  // namespace tovlin
