// The POSIX side of platform/io.cpp.

#include "platform/io_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>     // open, fcntl, O_RDONLY, posix_fadvise, AT_SYMLINK_FOLLOW
#include <poll.h>      // poll, for files that may have no input yet
#include <sys/stat.h>  // stat, fstat, fchmod
#include <unistd.h>    // read, write, close, fsync, link, linkat, readlink, fchown

namespace tovlin {

namespace {

constexpr int kMaxLinkHops = 40;

[[noreturn]] void ThrowLinkError(const std::string& path, int error) {
    errno = error;
    throw IoError("cannot follow " + path + ": " + std::strerror(error), error);
}

int Describe(const struct stat& st, sys::FileStatus& status) {
    status.regular = S_ISREG(st.st_mode);
    status.directory = S_ISDIR(st.st_mode);
    status.noWriteBits = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    status.size = status.regular ? static_cast<std::uint64_t>(st.st_size) : 0;
    status.mode = st.st_mode & 07777;
    status.owner = st.st_uid;
    status.group = st.st_gid;
    return 0;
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
int FileCalls::LinkOpen(int fd, const char* to) {
    // The open file's entry in /proc stands for the file itself; following
    // it is how a file made without a name gets one (open(2), O_TMPFILE).
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        if (hop == kMaxLinkHops) ThrowLinkError(path, ELOOP);
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        for (;;) {
            const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
            if (n < 0) ThrowLinkError(current, errno);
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

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

namespace sys {

int OpenToRead(const std::string& path, bool mayWait) {
    // O_NONBLOCK also keeps the open of a FIFO without a writer from waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (mayWait ? 0 : O_NONBLOCK));
#if defined(POSIX_FADV_SEQUENTIAL)
    if (fd >= 0) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return fd;
}

void MakeBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

int WaitForInput(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms);
}

int WaitForOutput(int fd, int ms) {
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, ms);
}

bool CanLinkOpen(int fd) {
    struct stat st {};
    return ::lstat(("/proc/self/fd/" + std::to_string(fd)).c_str(), &st) == 0;
}

long ReadSome(int fd, char* buf, std::size_t size) { return ::read(fd, buf, size); }

int CloseFile(int fd) { return ::close(fd); }

int StatusOf(const std::string& path, FileStatus& status) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 ? -1 : Describe(st, status);
}

int StatusOf(int fd, FileStatus& status) {
    struct stat st {};
    return ::fstat(fd, &st) != 0 ? -1 : Describe(st, status);
}

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

int Truncate(int fd) { return ::ftruncate(fd, 0); }

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()); }

int TakePermissions(int fd, const FileStatus& like) { return ::fchmod(fd, static_cast<mode_t>(like.mode)); }

void TryTakeOwner(int fd, const FileStatus& like) {
    // Only root can give a file away; for others a failure leaves the file
    // theirs, as any new file would be.
    if (like.owner != ::geteuid() || like.group != ::getegid()) (void)::fchown(fd, like.owner, like.group);
}

void SyncFolder(const std::string& folder, FileCalls& calls) {
    // Some file systems cannot flush a folder at all; by then the new file is
    // in place, so a failure here is not reported.
    const int fd = calls.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return;
    (void)calls.Fsync(fd);
    (void)calls.Close(fd);
}

}  // namespace sys

}  // namespace tovlin
