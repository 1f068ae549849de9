/*
 * Creates the button first and assigns its id second; the parent owns it.
 */
#include "platform/plain_button_ui.h"

namespace tovlin {

wxButton* NewPlainButton(wxWindow* parent, wxWindowID id, const wxString& label) {
    auto* button = new wxButton(parent, wxID_ANY, label);
    button->SetId(id);
    return button;
}

}  // namespace tovlin
