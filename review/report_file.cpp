#include "review/report_file.h"

#include <string>

#include "platform/io.h"
#include "review/error_store.h"
#include "review/report.h"

namespace tovlin {

namespace {
constexpr std::size_t kWriteSize = 64 * 1024;
}  // namespace

std::unique_ptr<ByteSink> OpenReportFile(const std::string& path) { return OpenReportFile(path, FileCalls::System()); }

std::unique_ptr<ByteSink> OpenReportFile(const std::string& path, FileCalls& calls) {
    return std::make_unique<FileSink>(path, calls);
}

void WriteReport(const ErrorStore& errors, ByteSink& sink) {
    std::string buffer, errorText;
    buffer.reserve(kWriteSize + 1024);
    // Records a few ahead are fetched while this one is formatted: the walk
    // waits for memory more than it computes.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        errors.Prefetch(i + kAhead);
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
