#pragma once
// The pattern the program's file dialogs use for every file: "*.*" on
// Windows, "*" elsewhere, where a name need not have a dot.

namespace tovlin::test {

#ifdef _WIN32
constexpr const char* kAllFilesPattern = "*.*";
#else
constexpr const char* kAllFilesPattern = "*";
#endif

}  // namespace tovlin::test
