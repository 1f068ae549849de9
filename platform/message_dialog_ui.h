#pragma once
/// Message boxes that show their icon on every system.

#include <wx/msgdlg.h>
#ifdef __WXGTK__
#include <wx/generic/msgdlgg.h>
#endif

namespace tovlin {

#ifdef __WXGTK__
/// The message box of the program. GTK 3 dropped the icons of its own
/// message dialogs, so that an error looked like an information there; wx's
/// generic box draws the art provider's error, information, question and
/// warning icons, with the same texts and buttons. Its OK button keeps the
/// program's "OK", which a Russian GTK would swap for its own stock "ОК".
class CMessageDlg : public wxGenericMessageDialog {
public:
    using wxGenericMessageDialog::wxGenericMessageDialog;
    int ShowModal() override;

private:
    bool m_bMade = false;
};
#else
/// The message box of the program: the system's own, which shows its icon.
using CMessageDlg = wxMessageDialog;
#endif

/// Shows `text` in a message box with the caption "Tovlin", the buttons and
/// the icon of `style` (wxOK, wxYES_NO, wxICON_ERROR, ...), owned by
/// `parent`; returns the id of the button pressed (wxID_OK, wxID_YES, ...).
int ShowMessageBox(wxWindow* parent, const wxString& text, long style);

}  // namespace tovlin
