#include "platform/message_dialog_ui.h"

#include <wx/button.h>
#include <wx/modalhook.h>
#include <wx/sizer.h>

#include "platform/plain_button_ui.h"

namespace tovlin {

#ifdef __WXGTK__
int CMessageDlg::ShowModal() {
    // As the generic box's own ShowModal, with the box made here, where its
    // OK button can be replaced before the box is shown.
    WX_HOOK_MODAL_DIALOG();
    if (!m_bMade) {
        m_bMade = true;
        DoCreateMsgdialog();
        auto* stock = dynamic_cast<wxButton*>(FindWindow(wxID_OK));
        if (stock && GetSizer()) {
            wxButton* ok = NewPlainButton(stock->GetParent(), wxID_OK, wxASCII_STR("OK"));
            ok->MoveAfterInTabOrder(stock);
            GetSizer()->Replace(stock, ok, true);
            const bool wasDefault = GetDefaultItem() == stock;
            stock->Destroy();
            if (wasDefault) ok->SetDefault();
            Layout();
        }
    }
    return wxMessageDialogBase::ShowModal();
}
#endif

int ShowMessageBox(wxWindow* parent, const wxString& text, long style) {
    CMessageDlg box(parent, text, wxASCII_STR("Tovlin"), style | wxCENTRE);
    return box.ShowModal();
}

}  // namespace tovlin
