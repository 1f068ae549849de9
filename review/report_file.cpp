#include "review/report_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/io.h"
#include "review/error_store.h"
#include "review/report.h"

namespace tovlin {

namespace {
constexpr std::size_t kWriteSize = 64 * 1024;

std::filesystem::path FsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

/// Holds the whole report and puts it in place at Close, so that a save that
/// fails half-way (a full disk, a failing close) leaves the old report whole.
class ReplacingSink : public ByteSink {
public:
    ReplacingSink(std::string path, FileCalls& calls) : m_path(std::move(path)), m_calls(calls) {}
    void Write(const char* data, std::size_t size) override { m_bytes.append(data, size); }
    void Close() override {
        ReplaceFileContents(m_path, m_bytes, m_calls);
        m_bytes.clear();
        m_bytes.shrink_to_fit();
    }

private:
    std::string m_path;
    FileCalls& m_calls;
    std::string m_bytes;
};
}  // namespace

std::unique_ptr<ByteSink> OpenReportFile(const std::string& path) { return OpenReportFile(path, FileCalls::System()); }

std::unique_ptr<ByteSink> OpenReportFile(const std::string& path, FileCalls& calls) {
    std::error_code ec;
    const std::filesystem::path target = FsPath(path);
    const std::filesystem::file_status status = std::filesystem::status(target, ec);
    // A device or a pipe is written as it is: there is nothing to keep.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return std::make_unique<FileSink>(path, calls);
    // What would only fail at the end is refused now, before any work.
    if (IsWriteProtected(path)) throw IoError("cannot write " + path, EACCES);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder, ec)) throw IoError("cannot create " + path, ENOENT);
    return std::make_unique<ReplacingSink>(path, calls);
}

void WriteReport(const ErrorStore& errors, std::size_t count, ByteSink& sink) {
    std::string buffer, errorText;
    buffer.reserve(kWriteSize + 1024);
    count = std::min(count, errors.size());
    for (std::size_t i = 0; i < count; ++i) {
        errorText.clear();
        AppendErrorText(errorText, errors.FirstKind(i));
        AppendReportLine(buffer, i, errors.Number(i), errorText);
        if (buffer.size() >= kWriteSize) {
            sink.Write(buffer);
            buffer.clear();
        }
    }
    if (!buffer.empty()) sink.Write(buffer);
}

}  // namespace tovlin
