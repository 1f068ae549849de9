#pragma once
// Starts a built program as its own process with the given arguments, its
// standard output and error in files, and waits for it (at most a minute).

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>  // CreateProcessW

#include "platform/win_unicode.h"
#else
#include <fcntl.h>     // open
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, execv, dup2, alarm
#endif

#include "tests/support/temp_dir.h"

namespace tovlin::test {

/// How a program ended and what it wrote.
struct ProgramResult {
    int status;  ///< the exit status; -1 when it was killed or did not end
    std::string out, err;
};

#ifdef _WIN32
namespace run_program_detail {

inline std::wstring Wide(const std::string& utf8) {
    std::wstring w;
    WidenUtf8(utf8, w);
    return w;
}

/// An argument quoted as CommandLineToArgvW reads it back.
inline std::wstring Quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

/// A file for a child's standard stream.
inline HANDLE Inheritable(const std::string& path) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
}

}  // namespace run_program_detail

/// Runs `exe` with `args`; its two streams go through files in `scratch`.
inline ProgramResult RunProgram(const std::string& exe, const std::vector<std::string>& args, const TempDir& scratch) {
    using namespace run_program_detail;
    const std::string outPath = scratch.File("stdout"), errPath = scratch.File("stderr");
    std::wstring line = Quoted(Wide(exe));
    for (const auto& a : args) line += L" " + Quoted(Wide(a));
    const HANDLE out = Inheritable(outPath), err = Inheritable(errPath);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = INVALID_HANDLE_VALUE;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    int status = 127;
    if (::CreateProcessW(Wide(exe).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        // A program that hangs is killed.
        if (::WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 255);
        DWORD code = 0;
        ::GetExitCodeProcess(pi.hProcess, &code);
        status = code == 255 ? -1 : static_cast<int>(code);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }
    ::CloseHandle(out);
    ::CloseHandle(err);
    return {status, ReadFileBytes(outPath), ReadFileBytes(errPath)};
}
#else
/// Runs `exe` with `args`; its two streams go through files in `scratch`.
inline ProgramResult RunProgram(const std::string& exe, const std::vector<std::string>& args, const TempDir& scratch) {
    const std::string outPath = scratch.File("stdout"), errPath = scratch.File("stderr");
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60);  // kept across exec: a program that hangs is killed
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(outPath), ReadFileBytes(errPath)};
}
#endif

}  // namespace tovlin::test
