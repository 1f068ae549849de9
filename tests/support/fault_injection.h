#pragma once
// Faults made to order: file system calls that fail as a full disk or a
// failing share would, a child process that must finish in time, and a
// bounded wait for another thread (the writer of a FIFO).

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>  // O_TMPFILE

#ifndef _WIN32
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, alarm, _exit
#endif

#include "platform/io.h"
#include "platform/io_system.h"  // kOpenDoomedBit

namespace tovlin::test {

/// Gives `good` bytes in reads of at most `chunk`, then fails as a read
/// of a damaged disk would.
class FailingSource : public ByteSource {
public:
    explicit FailingSource(std::string good, std::size_t chunk = 7)
        : m_good(std::move(good)), m_source(m_good, chunk) {}
    std::size_t Read(char* buf, std::size_t size) override {
        const std::size_t n = m_source.Read(buf, size);
        if (n == 0) throw IoError("read failed");
        return n;
    }

private:
    std::string m_good;
    MemorySource m_source;
};

/// The system's own calls, except for the one fault asked for. Writes down
/// every call as "open NAME", "write NAME", "fsync NAME", "close NAME",
/// "rename FROM TO", "link FROM TO", "name NAME TO", with the names the files
/// were opened by (a file made without a name: by its folder's).
class FaultyCalls : public FileCalls {
public:
    enum class Fault {
        None,
        ShortWrites,     ///< every write takes at most 3 bytes
        FullDisk,        ///< the first write takes 5 bytes, then ENOSPC
        NoProgress,      ///< writes take nothing and report no error
        FailingFsync,    ///< EIO
        FailingClose,    ///< EIO, as an NFS share reports a lost write at close
        FailingRename,   ///< EXDEV
        NoLinks,         ///< EPERM, as on a file system without hard links
        NoUnnamedFiles,  ///< EOPNOTSUPP for a file without a name (O_TMPFILE),
                         ///< as on a file system or system without them;
                         ///< EPERM for a file marked for deletion (Windows)
    };

    explicit FaultyCalls(Fault fault = Fault::None) : fault(fault) {}

    int Open(const char* path, int flags, unsigned mode) override {
#ifdef O_TMPFILE
        if (fault == Fault::NoUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
            log.push_back("open " + std::string(path));
            return Failed(EOPNOTSUPP);
        }
#endif
#ifdef TOVLIN_HAVE_DOOMED_FILES
        if (fault == Fault::NoUnnamedFiles && (flags & sys::kOpenDoomedBit) != 0) {
            log.push_back("open " + std::string(path));
            return Failed(EPERM);
        }
#endif
        const int fd = FileCalls::Open(path, flags, mode);
        log.push_back("open " + std::string(path));
        if (fd >= 0) names[fd] = path;
        return fd;
    }
    long Write(int fd, const char* data, std::size_t size) override {
        log.push_back("write " + names[fd]);
        switch (fault) {
            case Fault::ShortWrites: return FileCalls::Write(fd, data, size < 3 ? size : 3);
            case Fault::FullDisk:
                if (writes++ == 0 && size > 5) return FileCalls::Write(fd, data, 5);
                errno = ENOSPC;
                return -1;
            case Fault::NoProgress: return 0;
            default: return FileCalls::Write(fd, data, size);
        }
    }
    int Fsync(int fd) override {
        log.push_back("fsync " + names[fd]);
        if (fault == Fault::FailingFsync) return Failed(EIO);
        return FileCalls::Fsync(fd);
    }
    int Close(int fd) override {
        log.push_back("close " + names[fd]);
        const int result = FileCalls::Close(fd);
        if (fault == Fault::FailingClose) return Failed(EIO);
        return result;
    }
    int Rename(const char* from, const char* to) override {
        log.push_back("rename " + std::string(from) + " " + to);
        if (fault == Fault::FailingRename) return Failed(EXDEV);
        return FileCalls::Rename(from, to);
    }
    int Link(const char* from, const char* to) override {
        log.push_back("link " + std::string(from) + " " + to);
        if (fault == Fault::NoLinks) return Failed(EPERM);
        return FileCalls::Link(from, to);
    }
    int LinkOpen(int fd, const char* to) override {
        log.push_back("name " + names[fd] + " " + to);
        return FileCalls::LinkOpen(fd, to);
    }

    Fault fault;
    std::vector<std::string> log;

private:
    static int Failed(int error) {
        errno = error;
        return -1;
    }

    std::map<int, std::string> names;
    int writes = 0;
};

#ifndef _WIN32
/// Runs `body` in a child process that is killed when it has not ended after
/// `seconds`; returns its exit code, or -1 when it was killed. A call that
/// would wait forever fails the test instead of hanging it.
inline int ExitCodeWithin(unsigned seconds, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return -2;
    if (pid == 0) {
        ::alarm(seconds);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

/// Waits until `flag` is set by another thread, for at most `seconds`; returns
/// whether it was set.
inline bool AwaitFlag(const std::atomic<bool>& flag, int seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!flag && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    return flag;
}

}  // namespace tovlin::test
