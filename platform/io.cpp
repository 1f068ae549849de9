#include "platform/io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>     // open, O_RDONLY
#include <poll.h>      // poll, for files that may have no input yet
#include <sys/stat.h>  // fstat, fchmod
#include <unistd.h>    // read, write, close, fsync, link, readlink

namespace tovlin {

namespace {

constexpr std::size_t kSinkBuffer = 64 * 1024;
constexpr int kMaxLinkHops = 40;
constexpr int kMaxNameTries = 100;

std::string ErrnoText(const char* what, const std::string& path) {
    return std::string(what) + (path.empty() ? "" : " ") + path + ": " + std::strerror(errno);
}

[[noreturn]] void ThrowErrno(const char* what, const std::string& path, int error) {
    errno = error;
    throw IoError(ErrnoText(what, path), error);
}

// No write permission for anyone: read-only on purpose.
bool HasNoWriteBits(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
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

// Makes a rename or a new name in `folder` durable. Some file systems cannot
// flush a folder at all; by then the new file is in place, so a failure here
// is not reported.
void SyncFolder(const std::string& folder, FileCalls& calls) {
    const int fd = calls.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return;
    (void)calls.Fsync(fd);
    (void)calls.Close(fd);
}

// A name beside `target` that no file has yet, created for writing only by
// us (O_EXCL, never through a link), as mkstemp does.
int CreateFreshFile(const std::string& target, unsigned mode, std::string& name, FileCalls& calls) {
    static std::mt19937_64 random{std::random_device{}()};
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < kMaxNameTries; ++i) {
        name = target + ".";
        for (int k = 0; k < 6; ++k) name += kLetters[random() % (sizeof kLetters - 1)];
        const int fd = calls.Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Copies the regular file `from` into the new file `to`, which must not exist.
// Returns false with errno set; EEXIST when `to` is taken.
bool CopyToNewFile(const std::string& from, const std::string& to, mode_t mode, FileCalls& calls) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return false;
    const int out = calls.Open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        errno = e;
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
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
    ok = ok && ::fchmod(out, mode & 07777) == 0 && calls.Fsync(out) == 0;
    int e = errno;
    if (calls.Close(out) != 0 && ok) {
        ok = false;
        e = errno;
    }
    ::close(in);
    if (!ok) {
        ::unlink(to.c_str());
        errno = e == EEXIST ? EIO : e;  // EEXIST is kept for a taken name
    }
    return ok;
}

}  // namespace

int FileCalls::Open(const char* path, int flags, unsigned mode) {
    for (;;) {
        const int fd = ::open(path, flags, static_cast<mode_t>(mode));
        if (fd >= 0 || errno != EINTR) return fd;
    }
}
long FileCalls::Write(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int FileCalls::Fsync(int fd) { return ::fsync(fd); }
int FileCalls::Close(int fd) { return ::close(fd); }
int FileCalls::Rename(const char* from, const char* to) { return std::rename(from, to); }
int FileCalls::Link(const char* from, const char* to) { return ::link(from, to); }

FileCalls& FileCalls::System() {
    static FileCalls calls;
    return calls;
}

FileSource::FileSource(const std::string& path, Waiting waiting) { Open(path, waiting == Waiting::Never); }

FileSource::FileSource(const std::string& path, WaitHandler onWait) : m_onWait(std::move(onWait)) {
    // A plain file always has its bytes at hand: it is read the usual way.
    // Anything else may have none yet; a FIFO without a writer even reads as
    // ended in read(), so poll() tells whether one has come.
    m_polled = !Open(path, true);
    if (!m_polled) ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
}

bool FileSource::Open(const std::string& path, bool nonBlocking) {
    // O_NONBLOCK also keeps the open of a FIFO without a writer from waiting.
    const int flags = O_RDONLY | O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0);
    m_fd = ::open(path.c_str(), flags);
    if (m_fd < 0) ThrowErrno("cannot open", path, errno);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        const int e = errno;
        Close();
        ThrowErrno("cannot stat", path, e);
    }
    if (S_ISDIR(st.st_mode)) {
        Close();
        ThrowErrno("cannot read", path, EISDIR);
    }
    m_regular = S_ISREG(st.st_mode);
    if (m_regular) m_length = static_cast<std::uint64_t>(st.st_size);
#if defined(POSIX_FADV_SEQUENTIAL)
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return m_regular;
}

FileSource::~FileSource() { Close(); }

void FileSource::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

std::size_t FileSource::Read(char* buf, std::size_t size) {
    if (m_fd < 0) throw IoError("read from a closed file");
    for (;;) {
        // Whenever no input is at hand, the wait handler runs before the
        // read waits, and then after each slice of waiting.
        for (int slice = 0; m_polled;) {
            pollfd p{m_fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, slice);
            if (ready > 0) break;  // readable, ended or failed: read() says which
            if (ready < 0 && errno != EINTR) ThrowErrno("read failed", std::string(), errno);
            if (ready == 0) {
                if (!m_onWait()) throw ReadCancelled("read given up");
                slice = kWaitSliceMs;
            }
        }
        ssize_t n = ::read(m_fd, buf, size);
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
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;  // nothing there to protect
    return HasNoWriteBits(st.st_mode) || ::access(path.c_str(), W_OK) != 0;
}

FileSink::FileSink(const std::string& path, FileCalls& calls) : m_calls(calls) {
    // Opened without O_TRUNC: a file that turns out to be write-protected must
    // be refused before anything of it is lost.
    m_fd = calls.Open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) ThrowErrno("cannot create", path, errno);
    struct stat st {};
    int error = 0;
    if (::fstat(m_fd, &st) != 0)
        error = errno;
    else if (HasNoWriteBits(st.st_mode))
        error = EACCES;
    else if (S_ISREG(st.st_mode) && ::ftruncate(m_fd, 0) != 0)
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

std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        if (hop == kMaxLinkHops) ThrowErrno("cannot follow", path, ELOOP);
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        for (;;) {
            const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
            if (n < 0) ThrowErrno("cannot follow", current, errno);
            if (static_cast<std::size_t>(n) < target.size()) {
                target.resize(static_cast<std::size_t>(n));
                break;
            }
            target.resize(target.size() * 2);
        }
        if (!target.empty() && target[0] == '/') {
            current = target;
        } else {
            const auto slash = current.rfind('/');
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
        }
    }
}

void ReplaceFileContents(const std::string& path, std::string_view bytes, FileCalls& calls) {
    const std::string target = ResolveLinks(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) ThrowErrno("cannot write", path, errno);
    if (exists && !S_ISREG(old.st_mode)) ThrowErrno("cannot replace", path, EINVAL);
    if (exists && IsWriteProtected(target)) ThrowErrno("cannot write", path, EACCES);

    // A new file gets the usual permissions through the umask; a replacement
    // starts private and takes the old file's owner and permissions below.
    std::string temp;
    int fd = CreateFreshFile(target, exists ? 0600 : 0644, temp, calls);
    if (fd < 0) ThrowErrno("cannot create a new file beside", path, errno);
    auto fail = [&](int error) {
        if (fd >= 0) calls.Close(fd);
        ::unlink(temp.c_str());
        ThrowErrno("cannot write", path, error);
    };
    if (exists) {
        // Only root can give a file away; for others a failure leaves the
        // file theirs, as any new file would be.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) (void)::fchown(fd, old.st_uid, old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0) fail(errno);
    }
    if (!WriteAll(calls, fd, bytes.data(), bytes.size())) fail(errno);
    if (calls.Fsync(fd) != 0) fail(errno);
    const int closing = fd;
    fd = -1;
    if (calls.Close(closing) != 0) fail(errno);
    if (calls.Rename(temp.c_str(), target.c_str()) != 0) fail(errno);
    SyncFolder(FolderOf(target), calls);
}

std::string KeepCopyBeside(const std::string& path, FileCalls& calls) {
    const std::string target = ResolveLinks(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};  // nothing to keep
        ThrowErrno("cannot keep", path, errno);
    }
    if (!S_ISREG(st.st_mode)) ThrowErrno("cannot keep", path, EINVAL);
    for (int i = 0; i < kMaxNameTries; ++i) {
        const std::string name = target + ".bak" + (i == 0 ? std::string() : std::to_string(i));
        // A second name for the same bytes needs no read permission and
        // cannot fail half-way; a copy serves where links are not to be had.
        if (calls.Link(target.c_str(), name.c_str()) == 0 ||
            (errno != EEXIST && CopyToNewFile(target, name, st.st_mode, calls))) {
            SyncFolder(FolderOf(name), calls);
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
