#pragma once
/// The export format: line kinds, fields, the title block. Every function here
/// works on lines already converted to 1251.

#include <cstdint>
#include <string_view>

#include "scan/doc_record.h"

namespace tovlin {

/// Fields that a tag line can open.
enum class Field { None, Number, Kinds, Nine, Text };

/// Title block markers, 66 bytes each (1251).
extern const std::string_view kTitleStartMarker;
extern const std::string_view kTitleEndMarker;

/// A line exactly "$$".
inline bool IsSeparator(std::string_view line) { return line == "$$"; }

/// A tag line: at least two characters, "$" first, anything but "$" second.
inline bool IsTagLine(std::string_view line) { return line.size() >= 2 && line[0] == '$' && line[1] != '$'; }

/// The field a tag line opens, or Field::None for an unrecognised tag.
Field TagField(std::string_view tagLine);

/// "...", an empty line, or a line of spaces only.
bool IsTerminatorLine(std::string_view line);

/// Decimal value as the field "0" reads it: leading white space, an optional
/// sign, digits up to the first non-digit; no digits give 0. Values beyond the
/// signed 32-bit range are clamped to it.
std::int32_t ParseNumber(std::string_view line);

}  // namespace tovlin
