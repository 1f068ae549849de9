// The Windows side of platform/scratch_file.h.
#include "platform/scratch_file.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/io.h"
#include "platform/win_unicode.h"

namespace tovlin {

namespace {

// The Windows error code goes into the message text only, not into IoError as a separate number.
[[noreturn]] void Fail(const std::string& what) {
    throw IoError(what + " (Windows error " + std::to_string(::GetLastError()) + ")");
}

// GetTempPathW returns 0 on failure and the size it needs when the buffer is too small; both cases
// fall back to the current folder.
std::wstring TemporaryFolder() {
    wchar_t buf[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
    if (n == 0 || n > MAX_PATH) return L".\\";
    return std::wstring(buf, n);
}

// Splits the offset into 32-bit halves: 0x140000000 (5 GB) gives Offset 0x40000000 and OffsetHigh
// 1. Passing the position with each call spares the code from moving the file pointer.
OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

}  // namespace

ScratchFile::ScratchFile(const std::string& folder) {
    std::wstring dir;
    if (folder.empty()) {
        dir = TemporaryFolder();
    } else if (!WidenUtf8(folder, dir)) {
        throw IoError("cannot create a scratch file in " + folder);
    }
    if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
    // Keeps names apart when this process creates several files within one tick.
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = dir + L"tovlin-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(serial++) + L".tmp";
        // Not shared with anyone; the system deletes it with its last handle,
        // also when the program dies.
        HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            m_handle = h;
            return;
        }
        // Only a name already taken is worth another try; other errors end the loop at once.
        if (::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    Fail("cannot create a scratch file in " + NarrowToUtf8(dir));
}

ScratchFile::~ScratchFile() {
    // Closing the only handle also deletes the file.
    if (m_handle) ::CloseHandle(static_cast<HANDLE>(m_handle));
}

void ScratchFile::Append(const char* data, std::size_t size) {
    // The size moves only once all bytes are in (see the POSIX side).
    std::uint64_t end = m_size;
    while (size > 0) {
        // WriteFile counts in 32 bits, so large data goes in pieces: 2.5 GB is written as 1, 1 and
        // 0.5 GB.
        const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        OVERLAPPED at = At(end);
        DWORD n = 0;
        // Success with no bytes counts as a failure, or the loop would never end.
        if (!::WriteFile(static_cast<HANDLE>(m_handle), data, piece, &n, &at) || n == 0)
            Fail("cannot write the scratch file");
        data += n;
        size -= n;
        end += n;
    }
    m_size = end;
}

void ScratchFile::ReadAt(std::uint64_t offset, char* buf, std::size_t size) const {
    while (size > 0) {
        const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        OVERLAPPED at = At(offset);
        DWORD n = 0;
        // A read that starts at the end of the file fails here too, so a short result never
        // reaches the caller.
        if (!::ReadFile(static_cast<HANDLE>(m_handle), buf, piece, &n, &at) || n == 0)
            Fail("cannot read the scratch file");
        buf += n;
        size -= n;
        offset += n;
    }
}

std::unique_ptr<ScratchSpace> MakeTemporaryScratch() { return std::make_unique<ScratchFile>(); }

}  // namespace tovlin
