#pragma once
/// Standard output and error of the checker on Windows.

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace tovlin {

/// One of the standard streams as the checker writes it: UTF-8 bytes. On a
/// console they are shown through WriteConsoleW, which draws any character
/// whatever the console's code page; redirected to a file or a pipe the
/// bytes go out unchanged (binary mode: LF stays LF).
class ConsoleStream {
public:
    /// `which` is STD_OUTPUT_HANDLE or STD_ERROR_HANDLE; `stream` the matching
    /// stdio stream.
    ConsoleStream(unsigned long which, std::FILE* stream);
    /// Shows what is still on its way to the console.
    ~ConsoleStream();
    ConsoleStream(const ConsoleStream&) = delete;
    ConsoleStream& operator=(const ConsoleStream&) = delete;

    /// Where to write.
    std::FILE* Stream() const { return m_stream; }
    /// Whether the stream is a console window.
    bool IsConsole() const { return m_pipe != nullptr; }

private:
    void Pump(void* readEnd, void* console);

    std::FILE* m_stream;
    std::FILE* m_pipe = nullptr;
    std::thread m_pump;
};

/// The command line as UTF-8 arguments, argv[0] first.
std::vector<std::string> Utf8Arguments();

}  // namespace tovlin
