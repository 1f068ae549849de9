#pragma once
/// dict.dat on disk.

#include <string>

namespace tovlin {

class CStringDict;

/// Reads `path` into `dict`, silently; what `dict` held before is dropped.
/// Returns false when the file cannot be opened or is damaged; `dict` then
/// holds the entries read before the damage.
bool LoadDictFile(const std::string& path, CStringDict& dict);

/// The dict.dat bytes of `dict`.
std::string DictFileBytes(const CStringDict& dict);

/// Writes `dict` to `path`, replacing the old file only once the new one is
/// complete. Throws IoError.
void SaveDictFile(const std::string& path, const CStringDict& dict);

}  // namespace tovlin
