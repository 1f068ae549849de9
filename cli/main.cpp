#include <cstdio>

#include "cli/check.h"

#ifdef _WIN32
#include <windows.h>  // STD_OUTPUT_HANDLE

#include "cli/console_win.h"

// The arguments come from the wide command line, so that paths outside the
// ANSI code page arrive whole; output reaches a console as Unicode.
int main() {
    const std::vector<std::string> args = tovlin::Utf8Arguments();
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    tovlin::ConsoleStream out(STD_OUTPUT_HANDLE, stdout);
    tovlin::ConsoleStream err(STD_ERROR_HANDLE, stderr);
    return tovlin::RunCheck(static_cast<int>(args.size()), argv.data(), out.Stream(), err.Stream(), err.IsConsole());
}
#else
#include <unistd.h>  // isatty

int main(int argc, char** argv) { return tovlin::RunCheck(argc, argv, stdout, stderr, ::isatty(2) != 0); }
#endif
