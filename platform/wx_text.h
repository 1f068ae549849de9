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

/// A file name as the system hands it over (bytes, UTF-8 where they are
/// valid) as a wxString that keeps every byte: a byte that is not part of
/// valid UTF-8 (a name written in 1251 or 866) becomes a private-use
/// character, as wx's own file name conversion keeps it, so that the name's
/// fn_str() gives back the very bytes.
wxString PathFromBytes(std::string_view bytes);

/// A file name for people to read: each byte kept by PathFromBytes shows as
/// the replacement character U+FFFD.
wxString PathForDisplay(const wxString& path);

/// A path from a window (a file dialog, the command line) in the form the
/// file calls of platform/io.h take: the file system's own bytes on POSIX,
/// UTF-8 on Windows, where those calls go wide.
std::string PathBytes(const wxString& path);

}  // namespace tovlin
