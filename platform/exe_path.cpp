#include "platform/exe_path.h"

#ifdef _WIN32
#include <windows.h>  // GetModuleFileNameA
#else
#include <unistd.h>  // readlink
#include <climits>
#endif

namespace tovlin {

std::string ExecutablePath() {
#ifdef _WIN32
    char buf[MAX_PATH * 2];
    DWORD n = ::GetModuleFileNameA(nullptr, buf, sizeof buf);
    return std::string(buf, n);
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
