#pragma once
/// The moment domain text (1251 bytes) becomes window text, and back.

#include <string>
#include <string_view>

#include <wx/string.h>

namespace tovlin {

/// 1251 bytes as a wxString through our own table. A NUL byte, which a window
/// would take for the end of the text, shows as U+FFFD.
wxString FromAnsi(std::string_view ansi);

/// A wxString as 1251 bytes; characters 1251 lacks become '?'.
std::string ToAnsi(const wxString& text);

}  // namespace tovlin
