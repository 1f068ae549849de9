#include "review/report_file.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/io.h"
#include "review/error_store.h"
#include "review/report.h"

namespace tovlin {

namespace {
constexpr std::size_t kWriteSize = 64 * 1024;

}  // namespace

std::unique_ptr<ByteSink> OpenReportFile(const std::string& path) { return OpenReportFile(path, FileCalls::System()); }

std::unique_ptr<ByteSink> OpenReportFile(const std::string& path, FileCalls& calls, Waiting waiting) {
    // A device or a pipe is written as it is: there is nothing to keep.
    const PathKind kind = KindOfPath(path);
    if (kind != PathKind::None && kind != PathKind::RegularFile)
        return std::make_unique<FileSink>(path, calls, waiting);
    // A folder that does not exist is named in the message as the report's.
    if (KindOfPath(FolderOf(path)) != PathKind::Folder) throw IoError("cannot create " + path, ENOENT);
    // The new report goes beside the old one and takes its place when whole;
    // a write-protected file is refused now, before any work.
    return std::make_unique<ReplacingFileSink>(path, calls);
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
