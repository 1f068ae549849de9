#include "platform/io.h"

#include <fcntl.h>     // open, O_RDONLY
#include <sys/stat.h>  // fstat
#include <unistd.h>    // read, close, fsync, access
#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#define TOVLIN_O_BINARY O_BINARY
#else
#define TOVLIN_O_BINARY 0
#endif

namespace tovlin {

static std::string ErrnoText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

FileSource::FileSource(const std::string& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | TOVLIN_O_BINARY);
    if (m_fd < 0) throw IoError(ErrnoText("cannot open", path));
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        ::close(m_fd);
        m_fd = -1;
        throw IoError(ErrnoText("cannot stat", path));
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        errno = EISDIR;
        throw IoError(ErrnoText("cannot read", path));
    }
    if (S_ISREG(st.st_mode)) m_length = static_cast<std::uint64_t>(st.st_size);
#if defined(POSIX_FADV_SEQUENTIAL)
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

FileSource::~FileSource() { Close(); }

void FileSource::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

std::size_t FileSource::Read(char* buf, std::size_t size) {
    if (m_fd < 0) throw IoError("read from a closed file");
    for (;;) {
        ssize_t n = ::read(m_fd, buf, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        throw IoError(std::string("read failed: ") + std::strerror(errno));
    }
}

std::size_t MemorySource::Read(char* buf, std::size_t size) {
    std::size_t n = std::min({size, m_chunk, m_data.size() - m_pos});
    std::memcpy(buf, m_data.data() + m_pos, n);
    m_pos += n;
    return n;
}

FileSink::FileSink(const std::string& path) {
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) throw IoError(ErrnoText("cannot create", path));
}

FileSink::~FileSink() {
    if (m_file) std::fclose(m_file);
}

void FileSink::Write(const char* data, std::size_t size) {
    if (!m_file) throw IoError("write to a closed file");
    if (size != 0 && std::fwrite(data, 1, size, m_file) != size)
        throw IoError(std::string("write failed: ") + std::strerror(errno));
}

void FileSink::Close() {
    if (!m_file) return;
    std::FILE* f = m_file;
    m_file = nullptr;
    bool ok = std::fflush(f) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw IoError(std::string("write failed: ") + std::strerror(errno));
}

void ReplaceFileContents(const std::string& path, std::string_view bytes) {
    // A read-only file stays as it is, as it would when opened for writing;
    // the rename below would replace it regardless of its permissions.
    if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT) throw IoError(ErrnoText("cannot write", path));
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | TOVLIN_O_BINARY, 0644);
    if (fd < 0) throw IoError(ErrnoText("cannot create", tmp));
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
#ifndef _WIN32
    if (ok && ::fsync(fd) != 0) ok = false;
#endif
    int savedErrno = errno;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        savedErrno = errno ? errno : savedErrno;
        std::remove(tmp.c_str());
        errno = savedErrno;
        throw IoError(ErrnoText("cannot write", path));
    }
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
