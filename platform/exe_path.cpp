#include "platform/exe_path.h"

#ifdef _WIN32
#include <windows.h>  // GetModuleFileNameW

#include "platform/win_unicode.h"
#else
#include <unistd.h>  // readlink
#include <climits>
#endif

namespace tovlin {

std::string ExecutablePath() {
#ifdef _WIN32
    // The wide call, so a folder name outside the ANSI code page survives;
    // a path longer than the buffer comes back cut, so the buffer grows.
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return NarrowToUtf8(std::wstring_view(buf.data(), n));
        if (buf.size() >= 32768) return {};
        buf.resize(buf.size() * 2);
    }
#else
    std::string buf(PATH_MAX, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return {};
    buf.resize(static_cast<std::size_t>(n));
    return buf;
#endif
}

std::string PathBeside(const std::string& executablePath, const std::string& fileName) {
#ifdef _WIN32
    const auto cut = executablePath.find_last_of("\\/");
#else
    const auto cut = executablePath.find_last_of('/');
#endif
    if (cut == std::string::npos) return fileName;
    return executablePath.substr(0, cut + 1) + fileName;
}

}  // namespace tovlin
