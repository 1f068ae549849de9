#pragma once
/// Import of document kinds from a text file, one kind per line.

#include <cstddef>
#include <string>
#include <vector>

namespace tovlin {

class ByteSource;
class CStringDict;

enum class ImportEncoding { Dos, Windows };

/// Cuts the line at its first NUL, trims spaces at both ends, upper-cases
/// (1251) and collapses every run of inner spaces into one. Tabs and other
/// control bytes stay.
std::string NormalizeImportLine(std::string line);

/// Reads the whole file as text lines, converted from 866 when `encoding` is
/// Dos, each normalized; returns each distinct line once, in the order of its
/// first occurrence (a repeat could never be added). Throws IoError, also
/// when the distinct lines would take more memory than 4 × the file's size
/// plus 16 MiB; nothing is returned then.
std::vector<std::string> ReadImportFile(const std::string& path, ImportEncoding encoding);
/// The same from any source of bytes, read `bufferSize` bytes at a time.
std::vector<std::string> ReadImportLines(ByteSource& source, ImportEncoding encoding,
                                         std::size_t bufferSize = 256 * 1024);

/// Adds each line that the dictionary does not hold yet, in order. Returns
/// whether anything was added.
bool AddImportedLines(CStringDict& dict, const std::vector<std::string>& lines);

}  // namespace tovlin
