// The POSIX side of platform/held_file.h: Linux read leases.
#include "platform/held_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io.h"

namespace tovlin {

#if defined(__linux__) && defined(F_SETLEASE)

namespace {

// Raised by the signal that tells a lease holder of a waiting writer. The
// signal says nothing of which file; each holder asks the system for its own.
std::atomic<unsigned> g_leaseSignals{0};

extern "C" void OnLeaseSignal(int) { g_leaseSignals.fetch_add(1, std::memory_order_relaxed); }

// The lease's signal is SIGIO, whose default ends the program: it is caught
// before the first lease is taken, and only counted.
bool CatchLeaseSignal() {
    static const bool caught = [] {
        struct sigaction action {};
        action.sa_handler = OnLeaseSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        return sigaction(SIGIO, &action, nullptr) == 0;
    }();
    return caught;
}

class LeasedFile : public HeldFile {
public:
    LeasedFile(int fd, std::uint64_t size)
        : m_fd(fd), m_size(size), m_seen(g_leaseSignals.load(std::memory_order_relaxed)) {}
    ~LeasedFile() override {
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
        ::close(m_fd);
    }
    LeasedFile(const LeasedFile&) = delete;
    LeasedFile& operator=(const LeasedFile&) = delete;

    void ReadAt(std::uint64_t offset, char* buf, std::size_t size) const override {
        while (size > 0) {
            const ssize_t n = ::pread(m_fd, buf, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw IoError(std::string("cannot read the export again: ") + std::strerror(errno), errno);
            if (n == 0) throw IoError("the export ended early");
            buf += n;
            size -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
    }

    std::uint64_t Size() const override { return m_size; }

    bool Wanted() const override {
        if (m_wanted) return true;
        const unsigned signals = g_leaseSignals.load(std::memory_order_relaxed);
        if (signals == m_seen) return false;
        m_seen = signals;
        // While a writer waits, the system reports the lease as what it is
        // to become (none); after the break time it is gone altogether.
        m_wanted = ::fcntl(m_fd, F_GETLEASE) != F_RDLCK;
        return m_wanted;
    }

private:
    int m_fd;
    std::uint64_t m_size;
    mutable unsigned m_seen;
    mutable bool m_wanted = false;
};

}  // namespace

std::unique_ptr<HeldFile> HoldFile(const FileSource& file) {
    if (!file.IsRegular() || file.Descriptor() < 0 || !CatchLeaseSignal()) return nullptr;
    // A descriptor of its own on the same open file: the lease belongs to
    // the open file, and outlives the source's descriptor.
    const int fd = ::fcntl(file.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    // A read lease needs the file open for reading only, by this program
    // and every other; the descriptor may have been opened without waiting.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) != O_RDONLY || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Its length now that no one can change it.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<LeasedFile>(fd, static_cast<std::uint64_t>(st.st_size));
}

#else

std::unique_ptr<HeldFile> HoldFile(const FileSource&) { return nullptr; }

#endif

}  // namespace tovlin
