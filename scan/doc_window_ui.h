#pragma once
/// What the document needs of the main window.

#include <wx/string.h>

class wxWindow;

namespace tovlin {

/// The main window as the document sees it: it is handed to the document when
/// the window is built, so the document never looks for a frame.
class CDocWindow {
public:
    virtual ~CDocWindow() = default;

    /// Sets the main window's caption.
    virtual void SetCaption(const wxString& caption) = 0;
    /// The window that owns the document's dialogs, such as the progress
    /// dialog; nullptr when there is none.
    virtual wxWindow* GetOwnerWindow() = 0;
    /// Closes the main window once the command that runs now has returned.
    virtual void CloseLater() = 0;
};

}  // namespace tovlin
