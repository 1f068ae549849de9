#pragma once
/// The batch checker, callable from tests.

#include <cstdio>

namespace tovlin {

/// Runs tovlin-check with `argv` (argv[0] is the program name). Report lines
/// go to `out`, the summary, progress and messages to `err`. `errIsTerminal`
/// decides whether a progress bar is drawn. Returns the exit status.
int RunCheck(int argc, const char* const* argv, std::FILE* out, std::FILE* err, bool errIsTerminal);

}  // namespace tovlin
