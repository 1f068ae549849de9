// The Windows side of platform/io.cpp. Every path goes to the wide calls as
// UTF-16, so Cyrillic names open whatever the ANSI code page is; files are
// opened in binary mode, as the POSIX side reads and writes bytes.

#include "platform/io_system.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <io.h>        // _wopen, _read, _write, _commit, _close, _chsize_s, _waccess, _open_osfhandle
#include <sys/stat.h>  // _wstat64, _fstat64
#include <windows.h>   // MoveFileExW, CreateHardLinkW, SetFileInformationByHandle

#include "platform/win_unicode.h"

namespace tovlin {

namespace {

// The errno value closest to a Windows error code.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED: return EPERM;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
        case ERROR_NO_UNICODE_TRANSLATION: return EINVAL;
        default: return EIO;
    }
}

int FailWith(DWORD error) {
    errno = ErrnoOf(error);
    return -1;
}

// The UTF-16 form of a path; EINVAL when the bytes are not UTF-8.
bool Wide(const std::string& path, std::wstring& wide) {
    if (WidenUtf8(path, wide)) return true;
    errno = EINVAL;
    return false;
}

int Describe(const struct _stat64& st, sys::FileStatus& status) {
    status.regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    status.directory = (st.st_mode & _S_IFMT) == _S_IFDIR;
    // The run time derives the write bit from the read-only attribute.
    status.noWriteBits = (st.st_mode & _S_IWRITE) == 0;
    status.size = status.regular ? static_cast<std::uint64_t>(st.st_size) : 0;
    status.mode = st.st_mode & (_S_IREAD | _S_IWRITE);
    return 0;
}

// The volume and file index that identify a file, whatever its name.
bool FileIdOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    std::wstring wide;
    if (!Wide(path, wide)) return false;
    // No access asked: enough to read the identity, also of a locked file.
    // Backup semantics lets a folder open too.
    const HANDLE h = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    return ok;
}

// Marks the file of `h` for deletion when its last handle closes, or takes
// the mark away. Unlike FILE_FLAG_DELETE_ON_CLOSE, the mark can be taken back.
bool SetDoomed(HANDLE h, bool doomed) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = doomed ? TRUE : FALSE;
    return ::SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != 0;
}

// A new file at `path` (never through what stands there), marked for
// deletion at once: if the program dies, the system removes it.
int OpenDoomed(const std::wstring& path, unsigned mode) {
    const DWORD attributes = (mode & _S_IWRITE) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    // DELETE access: for the mark and for moving the file by its handle.
    const HANDLE h =
        ::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW, attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FailWith(::GetLastError());
    if (!SetDoomed(h, true)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(h);
        ::DeleteFileW(path.c_str());
        return FailWith(error);
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) ::CloseHandle(h);  // which removes the file
    return fd;
}

}  // namespace

int FileCalls::Open(const char* path, int flags, unsigned mode) {
    std::wstring wide;
    if (!Wide(path, wide)) return -1;
    if ((flags & sys::kOpenDoomedBit) != 0) return OpenDoomed(wide, mode);
    // Only the owner's read and write bits mean anything here: without the
    // write bit a new file gets the read-only attribute.
    return ::_wopen(wide.c_str(), flags | _O_BINARY, static_cast<int>(mode & (_S_IREAD | _S_IWRITE)));
}

long FileCalls::Write(int fd, const char* data, std::size_t size) {
    return ::_write(fd, data, static_cast<unsigned>(size > INT_MAX ? INT_MAX : size));
}

// _commit is FlushFileBuffers on the file's handle.
int FileCalls::Fsync(int fd) { return ::_commit(fd); }

int FileCalls::Close(int fd) { return ::_close(fd); }

int FileCalls::Rename(const char* from, const char* to) {
    std::wstring wideFrom, wideTo;
    if (!Wide(from, wideFrom) || !Wide(to, wideTo)) return -1;
    // rename() of the run time refuses an existing target. Write-through
    // returns only once the move is on disk, which is what flushing the
    // folder does on POSIX.
    if (::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    return FailWith(::GetLastError());
}

int FileCalls::Link(const char* from, const char* to) {
    std::wstring wideFrom, wideTo;
    if (!Wide(from, wideFrom) || !Wide(to, wideTo)) return -1;
    if (::CreateHardLinkW(wideTo.c_str(), wideFrom.c_str(), nullptr)) return 0;
    return FailWith(::GetLastError());
}

// The file, made by kOpenDoomedFile, loses its mark and moves to `to` by its
// handle; a name that is taken stays with its file. Should the move fail,
// the file is marked again, so that closing it removes it.
int FileCalls::LinkOpen(int fd, const char* to) {
    std::wstring wideTo;
    if (!Wide(to, wideTo)) return -1;
    const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    // FILE_RENAME_INFO ends in the new name, NUL included.
    const std::size_t nameBytes = (wideTo.size() + 1) * sizeof(wchar_t);
    std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(wideTo.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, wideTo.c_str(), nameBytes);
    if (!SetDoomed(h, false)) return FailWith(::GetLastError());
    if (::SetFileInformationByHandle(h, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) return 0;
    const DWORD error = ::GetLastError();
    SetDoomed(h, true);
    return FailWith(error);
}

// Symbolic links on Windows need a privilege to make and are rare in the
// folders users keep their files in; a path is taken as it is written.
std::string ResolveLinks(const std::string& path) { return path; }

bool IsSameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return FileIdOf(a, ia) && FileIdOf(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

namespace sys {

// Files are never waited for here: Windows has no FIFOs in the file system.
int OpenToRead(const std::string& path, bool /*mayWait*/) {
    std::wstring wide;
    if (!Wide(path, wide)) return -1;
    return ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT | _O_SEQUENTIAL);
}

// Reads of files and pipes are plain blocking reads here.
void MakeBlocking(int /*fd*/) {}

int WaitForInput(int /*fd*/, int /*ms*/) { return 1; }

// Writes are plain blocking writes here.
int WaitForOutput(int /*fd*/, int /*ms*/) { return 1; }

bool CanLinkOpen(int /*fd*/) { return false; }

long ReadSome(int fd, char* buf, std::size_t size) {
    return ::_read(fd, buf, static_cast<unsigned>(size > INT_MAX ? INT_MAX : size));
}

int CloseFile(int fd) { return ::_close(fd); }

int StatusOf(const std::string& path, FileStatus& status) {
    std::wstring wide;
    if (!Wide(path, wide)) return -1;
    struct _stat64 st {};
    return ::_wstat64(wide.c_str(), &st) != 0 ? -1 : Describe(st, status);
}

int StatusOf(int fd, FileStatus& status) {
    struct _stat64 st {};
    return ::_fstat64(fd, &st) != 0 ? -1 : Describe(st, status);
}

bool MayWrite(const std::string& path) {
    std::wstring wide;
    return Wide(path, wide) && ::_waccess(wide.c_str(), 2) == 0;
}

int Truncate(int fd) {
    const errno_t e = ::_chsize_s(fd, 0);
    if (e == 0) return 0;
    errno = e;
    return -1;
}

int RemoveFile(const std::string& path) {
    std::wstring wide;
    return Wide(path, wide) ? ::_wunlink(wide.c_str()) : -1;
}

// The file being replaced was writable (IsWriteProtected refused the others),
// and a new file in the folder inherits the folder's access list as the old
// one did: there is nothing to copy.
int TakePermissions(int /*fd*/, const FileStatus& /*like*/) { return 0; }

void TryTakeOwner(int /*fd*/, const FileStatus& /*like*/) {}

// MoveFileExW with MOVEFILE_WRITE_THROUGH has made the rename durable; a new
// hard link is written through by the file system.
void SyncFolder(const std::string& /*folder*/, FileCalls& /*calls*/) {}

}  // namespace sys

}  // namespace tovlin
