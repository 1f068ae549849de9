#pragma once
/// The export format: the fields a tag opens, the title block's markers, the
/// record number. Every function here works on lines already converted to
/// 1251.

#include <cstdint>
#include <string_view>

#include "scan/doc_record.h"

namespace tovlin {

/// Fields that a tag line can open.
enum class Field { None, Number, Kinds, Nine, Text };

/// Title block markers, 66 bytes each (1251).
extern const std::string_view kTitleStartMarker;
extern const std::string_view kTitleEndMarker;

/// Decimal value as the field "0" reads it: leading white space, an optional
/// sign, digits up to the first non-digit; no digits give 0. Values beyond the
/// signed 32-bit range are clamped to it.
std::int32_t ParseNumber(std::string_view line);

/// ParseNumber of a line that comes in pieces.
class NumberParser {
public:
    void Feed(std::string_view piece);
    std::int32_t Value() const;

private:
    enum class State { Space, Sign, Digits, Done } m_state = State::Space;
    bool m_negative = false;
    std::int64_t m_value = 0;
};

}  // namespace tovlin
