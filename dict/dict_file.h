#pragma once
/// dict.dat on disk.

#include <string>

#include "platform/io.h"

namespace tovlin {

class CStringDict;

/// How much of a dict.dat could be read.
enum class DictFileState {
    Whole,    ///< every entry it claims
    Missing,  ///< no file of that name: an empty dictionary
    Partial,  ///< unreadable, damaged, cut short or too large to hold: the
              ///< dictionary keeps the entries read before the failure
};

/// Reads `path` into `dict`, silently; what `dict` held before is dropped.
/// With Waiting::Never neither opening nor reading waits, so a FIFO or a
/// device in the file's place cannot hang the caller; it reads as Partial.
DictFileState ReadDictFile(const std::string& path, CStringDict& dict, Waiting waiting = Waiting::Allowed);

/// ReadDictFile that tells only whether the file was read whole.
bool LoadDictFile(const std::string& path, CStringDict& dict);

/// The dict.dat bytes of `dict`.
std::string DictFileBytes(const CStringDict& dict);

/// The changes that `mine` made to `asRead`, the dictionary it started from,
/// carried over to `now`, a later version of the same file: the entries of
/// `now` in their order, less those that `asRead` held and `mine` no longer
/// does, then the entries of `mine` that `asRead` did not hold, in the order
/// of `mine`, each unless `now` has it already.
CStringDict ApplyDictChanges(const CStringDict& asRead, const CStringDict& mine, const CStringDict& now);

/// Writes `dict` to `path` through ReplaceFileContents: the old file is
/// replaced only once the new one is complete. Throws IoError.
void SaveDictFile(const std::string& path, const CStringDict& dict, FileCalls& calls = FileCalls::System());

}  // namespace tovlin
