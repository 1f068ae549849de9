#pragma once
/// The report file that File > Save writes: one line per listed error.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/io.h"

namespace tovlin {

class ErrorStore;

/// Opens the report file at `path` (a file system path) for a new report. The
/// bytes go to a new file beside it, which takes the old file's place only
/// when the sink is closed, so a failure (or Abandon) leaves an old report
/// whole; a device or a pipe is written directly. A write-protected file, or
/// a folder that does not exist, is refused at once. With Waiting::Never, as
/// the window saves, a FIFO that no one reads is refused at once too and a
/// reader that stops reading fails the writing (FileSink). Throws IoError.
std::unique_ptr<ByteSink> OpenReportFile(const std::string& path);
/// The same through `calls`, which a test makes fail.
std::unique_ptr<ByteSink> OpenReportFile(const std::string& path, FileCalls& calls, Waiting waiting = Waiting::Never);

/// Opens the sink that a report goes to: OpenReportFile, unless a test hands
/// in one that fails.
using ReportOpener = std::function<std::unique_ptr<ByteSink>(const std::string& path)>;

/// Writes the report lines of the first `count` records of `errors` to
/// `sink` in pieces of 64 KiB: line i is "%3i. %6i   %s" with the error text
/// of entry i, in 1251, and CR LF. Does not close the sink. Throws IoError,
/// or bad_alloc.
void WriteReport(const ErrorStore& errors, std::size_t count, ByteSink& sink);

}  // namespace tovlin
