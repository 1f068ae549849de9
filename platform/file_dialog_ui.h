#pragma once
/// The file chosen in a file dialog, whatever the bytes of its name.

#include <wx/string.h>

class wxFileDialog;

namespace tovlin {

/// The pattern of a file dialog's entry for every file: "*" matches every
/// name on Linux, also one without a dot.
#ifdef __WINDOWS__
constexpr const char* kAllFilesPattern = "*.*";
#else
constexpr const char* kAllFilesPattern = "*";
#endif

/// The full path chosen in `dialog` after it was answered with OK. wx hands
/// over only names that are valid UTF-8; another name (written in 1251 or
/// 866) comes from the native dialog as its bytes, kept as PathFromBytes
/// keeps them. A dialog answered without being shown gives the path it was
/// set to.
wxString GetChosenPath(const wxFileDialog& dialog);

}  // namespace tovlin
