// The POSIX side of platform/scratch_file.h.
#include "platform/scratch_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>     // open, O_TMPFILE
#include <sys/stat.h>  // S_IRUSR, S_IWUSR
#include <unistd.h>    // pread, pwrite, unlink, close

#include "platform/io.h"

namespace tovlin {

namespace {

[[noreturn]] void Fail(const std::string& what, int error) { throw IoError(what + ": " + std::strerror(error), error); }

std::string TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp) return tmp;
    return "/tmp";
}

}  // namespace

ScratchFile::ScratchFile(const std::string& folder) {
    const std::string dir = folder.empty() ? TemporaryFolder() : folder;
#ifdef O_TMPFILE
    // A file without a name from its first moment: nothing to clean up, ever.
    m_fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (m_fd >= 0) return;
        // Older kernels and some file systems know no O_TMPFILE; a missing or
        // unwritable folder fails the same way below.
#endif
    std::string name = dir + "/tovlin-XXXXXX";
    // mkstemp creates the file with mode 0600 and O_EXCL; the name goes at once.
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0) Fail("cannot create a scratch file in " + dir, errno);
    ::unlink(name.c_str());
}

ScratchFile::~ScratchFile() {
    if (m_fd >= 0) ::close(m_fd);
}

void ScratchFile::Append(const char* data, std::size_t size) {
    // The size moves only once all bytes are in: a failed append leaves the
    // file as long as it was, and the next one writes over what it left.
    std::uint64_t at = m_size;
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, data, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("cannot write the scratch file", n < 0 ? errno : ENOSPC);
        data += n;
        size -= static_cast<std::size_t>(n);
        at += static_cast<std::uint64_t>(n);
    }
    m_size = at;
}

void ScratchFile::ReadAt(std::uint64_t offset, char* buf, std::size_t size) const {
    while (size > 0) {
        const ssize_t n = ::pread(m_fd, buf, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("cannot read the scratch file", n < 0 ? errno : EIO);
        buf += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

std::unique_ptr<ScratchSpace> MakeTemporaryScratch() { return std::make_unique<ScratchFile>(); }

}  // namespace tovlin
