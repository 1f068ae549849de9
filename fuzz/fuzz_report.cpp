// Any bytes as one error of the report: its line has the layout "%3i. %6i   "
// then "Не найден вид документа \"KIND\"" and CR LF, checked here against a
// layout built apart from the report's own, and comes back from UTF-8 (as the
// checker prints it) byte for byte, but for the one byte 1251 leaves unassigned.
//
// The same bytes as a list of errors: the report writer puts them in a report
// file through its file sinks, over file system calls that keep the files in
// memory and fail where the input says. The file then holds the whole report
// or, after a failure, nothing: never a part.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>

#include <fcntl.h>  // O_EXCL

#include "platform/codepage.h"
#include "platform/io.h"
#include "review/error_store.h"
#include "review/report.h"
#include "review/report_file.h"
#include "tests/support/memory_scratch.h"

namespace {

// The row index type of the report line, whatever its width.
template <typename F>
struct IndexOf;
template <typename R, typename Out, typename I, typename... Rest>
struct IndexOf<R (*)(Out, I, Rest...)> {
    using type = I;
};
using Index = IndexOf<decltype(&tovlin::AppendReportLine)>::type;

std::string RightAligned(std::string digits, std::size_t width) {
    return digits.size() < width ? std::string(width - digits.size(), ' ') + digits : digits;
}

template <typename T>
T Take(std::string_view& in) {
    T value{};
    const std::size_t n = std::min(sizeof value, in.size());
    std::memcpy(&value, in.data(), n);
    in.remove_prefix(n);
    return value;
}

/// Files kept in memory. Writes take at most `m_writeLimit` bytes each, and
/// the call numbered `m_failAt` (counting every call) fails as a full disk or
/// a lost share would.
class MemoryCalls : public tovlin::FileCalls {
public:
    MemoryCalls(std::size_t writeLimit, int failAt) : m_writeLimit(writeLimit), m_failAt(failAt) {}

    int Open(const char* path, int flags, unsigned) override {
        if (Fails()) return -1;
        if ((flags & O_EXCL) && files.count(path)) return Refuse(EEXIST);
        const int fd = m_nextFd++;
        m_open[fd] = path;
        if (flags & O_EXCL) files[path].clear();
        return fd;
    }
    long Write(int fd, const char* data, std::size_t size) override {
        if (Fails() || !m_open.count(fd)) return -1;
        const std::size_t n = std::min(size, m_writeLimit);
        files[m_open[fd]].append(data, n);
        return static_cast<long>(n);
    }
    int Fsync(int fd) override { return Fails() || !m_open.count(fd) ? -1 : 0; }
    int Close(int fd) override {
        const bool known = m_open.erase(fd) == 1;
        return Fails() || !known ? -1 : 0;
    }
    int Rename(const char* from, const char* to) override {
        if (Fails() || !files.count(from)) return -1;
        files[to] = files[from];
        files.erase(from);
        return 0;
    }
    int Link(const char*, const char*) override { return Refuse(EPERM); }
    int LinkOpen(int, const char*) override { return Refuse(EPERM); }

    std::map<std::string, std::string> files;

private:
    bool Fails() {
        if (m_calls++ != m_failAt) return false;
        errno = EIO;
        return true;
    }
    static int Refuse(int error) {
        errno = error;
        return -1;
    }

    std::size_t m_writeLimit;
    int m_failAt;
    int m_calls = 0;
    int m_nextFd = 100000;
    std::map<int, std::string> m_open;
};

// The bytes after the first error's as a list of errors, each a number and a
// kind of up to 255 bytes, written as a report file.
void WriteAsReportFile(std::string_view in) {
    const auto writeLimit = 1 + Take<std::uint16_t>(in) % 70000u;
    const int failAt = Take<std::uint8_t>(in) % 64 - 1;  // -1: nothing fails
    tovlin::ErrorStore errors{tovlin::test::MemoryScratchFactory()};
    std::string expected;
    while (!in.empty()) {
        const auto number = Take<std::int32_t>(in);
        const std::size_t length = std::min<std::size_t>(Take<std::uint8_t>(in), in.size());
        const std::string kind(in.substr(0, length));
        in.remove_prefix(length);
        tovlin::AppendReportLine(expected, errors.size(), number, tovlin::ErrorText(kind));
        errors.Add(number, tovlin::Lines{kind}, {}, {});
    }

    // A name in the current folder that no file has: everything after the
    // first look goes through the calls.
    const std::string path = "fuzz-report-never-there.txt";
    MemoryCalls calls(writeLimit, failAt);
    bool written = false;
    try {
        auto sink = tovlin::OpenReportFile(path, calls);
        tovlin::WriteReport(errors, errors.size(), *sink);
        sink->Close();
        written = true;
    } catch (const tovlin::IoError&) {}
    const auto report = calls.files.find(path);
    if (written && (report == calls.files.end() || report->second != expected)) std::abort();
    if (!written && report != calls.files.end()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // Rows count from 1: the index runs to one below the type's largest value.
    const auto index =
        static_cast<Index>(Take<std::uint64_t>(in) % static_cast<std::uint64_t>(std::numeric_limits<Index>::max()));
    const auto number = Take<std::int32_t>(in);
    const std::string_view kind = in;

    std::string line = "previous line\r\n";
    tovlin::AppendReportLine(line, index, number, tovlin::ErrorText(kind));

    const std::string expected = "previous line\r\n" +
                                 RightAligned(std::to_string(static_cast<std::uint64_t>(index) + 1), 3) + ". " +
                                 RightAligned(std::to_string(number), 6) + "   " +
                                 tovlin::Utf8ToAnsi("Не найден вид документа \"") + std::string(kind) + "\"\r\n";
    if (line != expected) std::abort();

    const std::string back = tovlin::Utf8ToAnsi(tovlin::AnsiToUtf8(line));
    if (back.size() != line.size()) std::abort();
    for (std::size_t i = 0; i < line.size(); ++i)
        if (back[i] != (line[i] == '\x98' ? '?' : line[i])) std::abort();

    WriteAsReportFile(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
