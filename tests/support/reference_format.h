#pragma once
/// The kinds of export lines as the reference scan reads them, stated apart
/// from the streaming engine's own 866 forms. Every function here works on
/// lines already converted to 1251.

#include <string_view>

#include "scan/export_format.h"

namespace tovlin::test {

/// A line exactly "$$".
inline bool IsSeparator(std::string_view line) { return line == "$$"; }

/// A tag line: at least two characters, "$" first, anything but "$" second.
inline bool IsTagLine(std::string_view line) { return line.size() >= 2 && line[0] == '$' && line[1] != '$'; }

/// The field a tag line opens, or Field::None for an unrecognised tag.
Field TagField(std::string_view tagLine);

/// "...", an empty line, or a line of spaces only.
bool IsTerminatorLine(std::string_view line);

}  // namespace tovlin::test
