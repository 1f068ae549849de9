#pragma once
/// The batch checker, callable from tests.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/io.h"

namespace tovlin {

/// Where the checker reads and writes, besides the files its arguments name.
struct CheckIo {
    std::FILE* out = stdout;     ///< report lines when there is no --report
    std::FILE* err = stderr;     ///< summary, progress and messages
    bool errIsTerminal = false;  ///< whether a progress bar is drawn on `err`
    /// Opens the export; by default a FileSource. Tests hand in a source that
    /// fails part-way.
    std::function<std::unique_ptr<ByteSource>(const std::string& path)> openExport;
    /// Creates the --report file; by default OpenReportFile, as the window's
    /// Save does, through `files`. Tests hand in a sink that fails at its
    /// first write, at flush or at close.
    std::function<std::unique_ptr<ByteSink>(const std::string& path)> openReport;
    /// The system calls behind the default --report file; tests make them fail.
    FileCalls* files = &FileCalls::System();
};

/// Runs tovlin-check with `argv` (argv[0] is the program name). Returns the
/// exit status: 0 no error found, 1 errors found, 2 failure.
int RunCheck(int argc, const char* const* argv, const CheckIo& io);

/// RunCheck with the files themselves behind the export and the report.
int RunCheck(int argc, const char* const* argv, std::FILE* out, std::FILE* err, bool errIsTerminal);

}  // namespace tovlin
