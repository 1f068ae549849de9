#pragma once
/// The About box.

#include <wx/dialog.h>

namespace tovlin {

/// "О программе": the application icon, the program's name and version, a
/// line on what it does, and OK.
class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent);
};

}  // namespace tovlin
