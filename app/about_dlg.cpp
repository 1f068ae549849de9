/*
 * Builds the whole dialog in its constructor, nesting a text column between icon and button in a
 * row, then sizes the window to that layout and centres it.
 */
#include "app/about_dlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "app/app_images.h"
#include "platform/plain_button_ui.h"

namespace tovlin {

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("О программе"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("Tovlin версия 1.1")));
    texts->AddSpacer(wxDLG_UNIT(this, wxSize(0, 4)).y);
    texts->Add(
        new wxStaticText(this, wxID_ANY, wxString::FromUTF8("Поиск ошибок типа 1.5 в выгрузке базы документов")));

    // With the standard id wxID_OK, wxDialog's own handling closes the box, so the class needs no
    // handler.
    auto* ok = NewPlainButton(this, wxID_OK, wxASCII_STR("OK"));
    ok->SetDefault();

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, GetAppIconBitmap(32)), wxSizerFlags().Top().Border(wxRIGHT, 10));
    // The only item with a proportion: it takes the spare width, which keeps OK at the right edge.
    row->Add(texts, wxSizerFlags(1).Top().Border(wxRIGHT, 10));
    row->Add(ok, wxSizerFlags().Top());

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(row, wxSizerFlags(1).Expand().Border(wxALL, 10));
    // A floor in dialog units, so it follows the font; set before the fit below, which reads it.
    outer->SetMinSize(wxDLG_UNIT(this, wxSize(235, 55)));
    SetSizerAndFit(outer);
    CentreOnParent();
}

}  // namespace tovlin
