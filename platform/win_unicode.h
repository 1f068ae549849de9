#pragma once
/// UTF-8 and the UTF-16 of the Windows API. Windows only: paths are UTF-8
/// everywhere in the program and become UTF-16 at the wide calls, so that any
/// name opens whatever the system's ANSI code page is.

#include <string>
#include <string_view>

namespace tovlin {

/// The UTF-16 form of `utf8`; false (and `wide` empty) when it is not valid
/// UTF-8.
bool WidenUtf8(std::string_view utf8, std::wstring& wide);

/// The UTF-8 form of `wide`; unpaired surrogates become U+FFFD.
std::string NarrowToUtf8(std::wstring_view wide);

}  // namespace tovlin
