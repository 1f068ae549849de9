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

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of(sys::kSeparators);
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// Writes all of `size` bytes, going on after short writes. Returns false with
// errno set when the system refuses; a write that makes no progress counts as
// a full disk.
bool WriteAll(FileCalls& calls, int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const long n = calls.Write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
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

// A name beside `target` that no file has yet, created for writing only by
// us (O_EXCL, never through a link), as mkstemp does.
int CreateFreshFile(const std::string& target, unsigned mode, std::string& name, FileCalls& calls) {
    static std::mt19937_64 random{std::random_device{}()};
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < kMaxNameTries; ++i) {
        name = target + ".";
        for (int k = 0; k < 6; ++k) name += kLetters[random() % (sizeof kLetters - 1)];
        const int fd = calls.Open(name.c_str(), sys::kOpenNewFile, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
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

bool IsWriteProtected(const std::string& path) {
    sys::FileStatus st;
    if (sys::StatusOf(path, st) != 0) return false;  // nothing there to protect
    return st.noWriteBits || !sys::MayWrite(path);
}

FileSink::FileSink(const std::string& path, FileCalls& calls) : m_calls(calls) {
    // Opened without O_TRUNC: a file that turns out to be write-protected must
    // be refused before anything of it is lost.
    m_fd = calls.Open(path.c_str(), sys::kOpenToWrite, 0666);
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

void ReplaceFileContents(const std::string& path, std::string_view bytes, FileCalls& calls) {
    const std::string target = ResolveLinks(path);
    sys::FileStatus old;
    const bool exists = sys::StatusOf(target, old) == 0;
    if (!exists && errno != ENOENT) ThrowErrno("cannot write", path, errno);
    if (exists && !old.regular) ThrowErrno("cannot replace", path, EINVAL);
    if (exists && IsWriteProtected(target)) ThrowErrno("cannot write", path, EACCES);

    // A new file gets the usual permissions through the umask; a replacement
    // starts private and takes the old file's owner and permissions below.
    std::string temp;
    int fd = CreateFreshFile(target, exists ? 0600 : 0644, temp, calls);
    if (fd < 0) ThrowErrno("cannot create a new file beside", path, errno);
    auto fail = [&](int error) {
        if (fd >= 0) calls.Close(fd);
        sys::RemoveFile(temp);
        ThrowErrno("cannot write", path, error);
    };
    if (exists) {
        sys::TryTakeOwner(fd, old);
        if (sys::TakePermissions(fd, old) != 0) fail(errno);
    }
    if (!WriteAll(calls, fd, bytes.data(), bytes.size())) fail(errno);
    if (calls.Fsync(fd) != 0) fail(errno);
    const int closing = fd;
    fd = -1;
    if (calls.Close(closing) != 0) fail(errno);
    if (calls.Rename(temp.c_str(), target.c_str()) != 0) fail(errno);
    sys::SyncFolder(FolderOf(target), calls);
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
