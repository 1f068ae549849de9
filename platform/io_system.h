#pragma once
// The system calls behind platform/io.cpp, one implementation per system:
// io_posix.cpp and io_win.cpp. Paths are UTF-8; failures return -1 (or
// false) with errno set, as the POSIX calls do.

#include <cstddef>
#include <cstdint>
#include <string>

#include <fcntl.h>  // O_WRONLY, O_CREAT, O_EXCL

#include "platform/io.h"

namespace tovlin::sys {

#ifdef _WIN32
/// FileCalls::Open flags: write, create when missing, keep the contents.
inline constexpr int kOpenToWrite = O_WRONLY | O_CREAT | O_BINARY | O_NOINHERIT;
/// FileCalls::Open flags: a new file only, never an existing name.
inline constexpr int kOpenNewFile = O_WRONLY | O_CREAT | O_EXCL | O_BINARY | O_NOINHERIT;
/// Path separators, the first one preferred.
inline constexpr const char* kSeparators = "\\/";
/// FileCalls::Open flags of kOpenToWrite that never wait for a reader;
/// Windows has no FIFOs in the file system.
inline constexpr int kOpenToWriteNoWait = kOpenToWrite;
#else
inline constexpr int kOpenToWrite = O_WRONLY | O_CREAT | O_CLOEXEC;
// O_NONBLOCK: the open of a FIFO without a reader fails (ENXIO) instead of
// waiting for one, and a full pipe gives EAGAIN instead of waiting.
inline constexpr int kOpenToWriteNoWait = kOpenToWrite | O_NONBLOCK;
// O_NOFOLLOW: a link planted under the new name is not followed.
inline constexpr int kOpenNewFile = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
inline constexpr const char* kSeparators = "/";
#endif

#if defined(O_TMPFILE) && !defined(_WIN32)
#define TOVLIN_HAVE_UNNAMED_FILES 1
/// FileCalls::Open flags, given a folder: a new file in it without a name,
/// which the system removes when it is closed, or the program dies, before
/// LinkOpen names it. Without O_EXCL, which would forbid the naming.
inline constexpr int kOpenUnnamedFile = O_TMPFILE | O_WRONLY | O_CLOEXEC;
#elif defined(_WIN32)
#define TOVLIN_HAVE_DOOMED_FILES 1
/// A bit of FileCalls::Open flags of our own, unknown to the run time.
inline constexpr int kOpenDoomedBit = 0x100000;
/// FileCalls::Open flags, given a fresh name: a new file under it that is
/// marked for deletion at once, so that the system removes it when it is
/// closed, or the program dies, before LinkOpen keeps it. Its name stays
/// taken meanwhile, yet the file counts as one without a name: nothing needs
/// to remove it.
inline constexpr int kOpenDoomedFile = kOpenNewFile | kOpenDoomedBit;
#endif

/// What the file operations need to know of a file.
struct FileStatus {
    bool regular = false;
    bool directory = false;
    /// No write permission for anyone (POSIX), the read-only attribute
    /// (Windows): read-only on purpose.
    bool noWriteBits = false;
    std::uint64_t size = 0;
    unsigned mode = 0;  ///< permission bits
    unsigned owner = 0;
    unsigned group = 0;
};

/// Opens a file for reading; `mayWait` false: neither the open nor a read
/// waits for a writer that has not written.
int OpenToRead(const std::string& path, bool mayWait);
/// Lets reads of a file opened without waiting wait again.
void MakeBlocking(int fd);
/// Waits up to `ms` milliseconds for input: above 0 when a read would not
/// wait (input, its end or a failure), 0 when none came, below 0 on failure.
int WaitForInput(int fd, int ms);
/// Waits up to `ms` milliseconds until a write would not wait: above 0 then
/// (room, or a failure the write will tell), 0 when none came, below 0 on
/// failure.
int WaitForOutput(int fd, int ms);
/// Whether LinkOpen can name the open file `fd`, made without a name.
bool CanLinkOpen(int fd);
/// As read(2).
long ReadSome(int fd, char* buf, std::size_t size);
int CloseFile(int fd);
/// The file at `path`, links followed; ENOENT when there is none.
int StatusOf(const std::string& path, FileStatus& status);
int StatusOf(int fd, FileStatus& status);
/// Whether this user may write the file at `path`.
bool MayWrite(const std::string& path);
/// Empties an open regular file.
int Truncate(int fd);
int RemoveFile(const std::string& path);
/// Gives the open file the permissions of `like`.
int TakePermissions(int fd, const FileStatus& like);
/// Gives the open file the owner of `like` where the system lets us.
void TryTakeOwner(int fd, const FileStatus& like);
/// Makes a rename or a new name in `folder` durable, where the system can.
void SyncFolder(const std::string& folder, FileCalls& calls);

}  // namespace tovlin::sys
