#include "cli/console_win.h"

#include <fcntl.h>  // _O_BINARY
#include <io.h>     // _setmode, _open_osfhandle
#include <windows.h>

#include <shellapi.h>  // CommandLineToArgvW

#include "platform/win_unicode.h"

namespace tovlin {

namespace {

// How many bytes at the end of `bytes` start a UTF-8 sequence that has not
// fully arrived yet.
std::size_t IncompleteTail(const std::string& bytes) {
    const std::size_t n = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

}  // namespace

ConsoleStream::ConsoleStream(unsigned long which, std::FILE* stream) : m_stream(stream) {
    const HANDLE console = ::GetStdHandle(which);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || console == nullptr || !::GetConsoleMode(console, &mode)) {
        // A file or a pipe takes the bytes as they are, without the CR that
        // text mode would put before each LF.
        ::_setmode(::_fileno(stream), _O_BINARY);
        return;
    }
    // The checker writes into a pipe; a thread reads it and hands whole
    // characters on to the console, however the writes cut them.
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_BINARY | _O_WRONLY);
    std::FILE* pipe = fd < 0 ? nullptr : ::_fdopen(fd, "wb");
    if (!pipe) {
        ::CloseHandle(readEnd);
        ::CloseHandle(writeEnd);
        return;
    }
    // Unbuffered: the progress bar must show as it is drawn.
    std::setvbuf(pipe, nullptr, _IONBF, 0);
    m_pipe = pipe;
    m_stream = pipe;
    m_pump = std::thread(&ConsoleStream::Pump, this, static_cast<void*>(readEnd), static_cast<void*>(console));
}

ConsoleStream::~ConsoleStream() {
    if (!m_pipe) {
        std::fflush(m_stream);
        return;
    }
    std::fclose(m_pipe);  // the pump reads to the end and stops
    m_pump.join();
}

void ConsoleStream::Pump(void* readEnd, void* console) {
    std::string pending;
    char buf[4096];
    DWORD got = 0;
    for (;;) {
        const bool more = ::ReadFile(readEnd, buf, sizeof buf, &got, nullptr) && got > 0;
        if (more) pending.append(buf, got);
        const std::size_t keep = more ? IncompleteTail(pending) : 0;
        const std::wstring wide = [&] {
            std::wstring w;
            if (!WidenUtf8(std::string_view(pending).substr(0, pending.size() - keep), w)) {
                // Not UTF-8 after all: shown in the console's own code page.
                const std::string_view raw(pending.data(), pending.size() - keep);
                w.assign(raw.begin(), raw.end());
            }
            return w;
        }();
        DWORD written = 0;
        if (!wide.empty()) ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        pending.erase(0, pending.size() - keep);
        if (!more) break;
    }
    ::CloseHandle(readEnd);
}

std::vector<std::string> Utf8Arguments() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 0; argv && i < argc; ++i) args.push_back(NarrowToUtf8(argv[i]));
    if (argv) ::LocalFree(argv);
    return args;
}

}  // namespace tovlin
