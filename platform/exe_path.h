#pragma once
/// Where the running program lives.

#include <string>

namespace tovlin {

/// Full path of the running executable (links resolved), or empty.
std::string ExecutablePath();

/// The path with everything after its last path separator removed (the
/// separator stays) and `fileName` appended; with no separator the result is
/// `fileName` alone.
std::string PathBeside(const std::string& executablePath, const std::string& fileName);

}  // namespace tovlin
