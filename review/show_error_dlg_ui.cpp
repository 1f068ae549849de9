#include "review/show_error_dlg_ui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>  // memcmp
#include <optional>
#include <string>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/plain_button_ui.h"
#include "platform/wx_text.h"
#include "review/doc_text_ctrl_ui.h"
#include "review/tovlin_view_ui.h"

namespace tovlin {

namespace {

// All lengths here are pixels at 96 DPI, scaled to the dialog's screen.
//
// Where the controls above the text stand; their sizes come from the
// controls themselves.
constexpr int kLeft = 10;
constexpr int kTop = 8;
constexpr int kTextLabelLeft = 55;
constexpr int kGap = 4;
// The resizing rules: the button row stands this far above the bottom of the
// client area, and the text and the kinds field keep these margins.
constexpr int kButtonRowFromBottom = 32;
constexpr int kKindsWidthMargin = 40;
constexpr int kTextWidthMargin = 20;
constexpr int kTextHeightMargin = 95;
// The row must fit in the space below it.
constexpr int kMaxButtonHeight = kButtonRowFromBottom - 2;
// The gaps left of ">" and right of it.
constexpr int kPreviousGap = 27;
constexpr int kOkGap = 30;
constexpr int kKindsFirstWidth = 300;
constexpr int kTextBelowLabel = 2;

const wxRect kFirstRect(100, 100, 600, 500);
// In pixels of the screen, as the last dialog was left; none before that.
std::optional<wxRect> g_rememberedRect;

wxRect RememberedRect(const wxWindow& dlg) {
    if (g_rememberedRect) return *g_rememberedRect;
    return wxRect(dlg.FromDIP(kFirstRect.GetPosition()), dlg.FromDIP(kFirstRect.GetSize()));
}

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

}  // namespace

wxBEGIN_EVENT_TABLE(CShowErrorDlg, wxDialog)
    EVT_INIT_DIALOG(CShowErrorDlg::OnInitDialog)
    EVT_BUTTON(IDC_PREVIOUS, CShowErrorDlg::OnPrevious)
    EVT_BUTTON(IDC_NEXT, CShowErrorDlg::OnNext)
    EVT_SIZE(CShowErrorDlg::OnSize)
    EVT_SHOW(CShowErrorDlg::OnShow)
wxEND_EVENT_TABLE()

CShowErrorDlg::CShowErrorDlg(CTovlinView& view, std::int32_t number, Lines kinds, Lines textLines, int errorCount,
                             int errorIndex)
    : wxDialog(wxGetTopLevelParent(&view), wxID_ANY, wxASCII_STR("Dialog"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_view(view),
      m_nNumber(number),
      m_kinds(std::move(kinds)),
      m_nErrorCount(errorCount),
      m_nErrorIndex(errorIndex) {
    // Created in tab order: the text first, so that it has the focus.
    m_pText = new CDocTextCtrl(this, IDC_TEXT);
    m_pPrevious = new wxButton(this, IDC_PREVIOUS, wxASCII_STR("<"));
    m_pNext = new wxButton(this, IDC_NEXT, wxASCII_STR(">"));
    m_pOk = NewPlainButton(this, wxID_OK, wxASCII_STR("OK"));
    m_pOk->SetDefault();
    m_pKindsLabel = new wxStaticText(this, wxID_ANY, U("Вид документа:"));
    m_pKinds =
        new wxTextCtrl(this, IDC_KINDS, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY | wxBORDER_NONE);
    m_pTextLabel = new wxStaticText(this, wxID_ANY, U("Текст документа"));

    // The fixed places: the kinds row, the text label under it, the text.
    const wxSize label = m_pKindsLabel->GetBestSize();
    const int kindsHeight = m_pKinds->GetBestSize().y;
    const int row = std::max(label.y, kindsHeight);
    const int left = FromDIP(kLeft), top = FromDIP(kTop), gap = FromDIP(kGap);
    m_pKindsLabel->SetSize(left, top + (row - label.y) / 2, label.x, label.y);
    m_pKinds->SetSize(left + label.x + gap, top + (row - kindsHeight) / 2, FromDIP(kKindsFirstWidth), kindsHeight);
    const wxSize textLabel = m_pTextLabel->GetBestSize();
    m_pTextLabel->SetSize(FromDIP(kTextLabelLeft), top + row + gap, textLabel.x, textLabel.y);
    m_pText->Move(left, top + row + gap + textLabel.y + FromDIP(kTextBelowLabel));
    for (wxButton* button : {m_pPrevious, m_pNext, m_pOk}) {
        const wxSize best = button->GetBestSize();
        button->SetSize(best.x, std::min(best.y, FromDIP(kMaxButtonHeight)));
    }

    m_pText->SetLines(std::move(textLines));
    Fill();
    SetSize(RememberedRect(*this));
}

CShowErrorDlg::~CShowErrorDlg() { g_rememberedRect = GetRect(); }

std::optional<wxRect> CShowErrorDlg::GetRememberedRect() { return g_rememberedRect; }

void CShowErrorDlg::ForgetRememberedRect() { g_rememberedRect.reset(); }

void CShowErrorDlg::SetError(std::int32_t number, Lines kinds, Lines textLines, int errorIndex) {
    m_nNumber = number;
    m_kinds = std::move(kinds);
    m_nErrorIndex = errorIndex;
    m_pText->SetLines(std::move(textLines));
    Fill();
}

wxString CShowErrorDlg::Caption(std::int32_t number, int errorIndex, int errorCount) {
    char caption[96];
    std::snprintf(caption, sizeof caption, "Номер в базе: %i - %i из %i", static_cast<int>(number), errorIndex + 1,
                  errorCount);
    return wxString::FromUTF8(caption);
}

void CShowErrorDlg::Fill() {
    SetTitle(Caption(m_nNumber, m_nErrorIndex, m_nErrorCount));

    std::string kinds;
    for (const std::string& kind : m_kinds) {
        if (!kinds.empty()) kinds += ", ";
        kinds += kind;
    }
    m_pKinds->ChangeValue(FromAnsi(kinds));
    m_pKinds->SetInsertionPoint(0);
    m_pText->SetInsertionPoint({});
}

void CShowErrorDlg::OnInitDialog(wxInitDialogEvent& event) {
    event.Skip();
    m_pText->SetFocus();
}

void CShowErrorDlg::OnShow(wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    m_pText->SetInsertionPoint({});
    // Placed now, not only when made: a window manager places a window by
    // rules of its own when it maps it, unless the window moves itself then.
    SetSize(RememberedRect(*this));
#ifdef __WXGTK__
    m_placedFrame = m_decorSize;
    m_bPlacing = true;
#endif
}

void CShowErrorDlg::OnPrevious(wxCommandEvent&) { m_view.PreviousError(*this); }

void CShowErrorDlg::OnNext(wxCommandEvent&) { m_view.NextError(*this); }

void CShowErrorDlg::OnSize(wxSizeEvent& event) {
    event.Skip();
#ifdef __WXGTK__
    // wx sizes a window for the frame of the last window of its kind, and
    // when the window manager tells the frame this one really has, it keeps
    // the client size and changes the window's. After a message box, whose
    // frame has no resize handle, the dialog grew by the handle's height.
    if (m_bPlacing && std::memcmp(&m_placedFrame, &m_decorSize, sizeof m_decorSize) != 0) {
        m_bPlacing = false;
        // Not from inside wx's handling of the change, which has yet to
        // record the size that GTK has now.
        CallAfter([this] { SetSize(RememberedRect(*this)); });
    }
#endif
    const wxSize client = GetClientSize();
    LayoutControls(client.x, client.y);
    Refresh();
}

void CShowErrorDlg::LayoutControls(int cx, int cy) {
    if (!m_pTextLabel) return;  // not all controls made yet
    // The three buttons keep their sizes; all positions use the width of "<".
    const int w = m_pPrevious->GetRect().width;
    const int h = cx / 2, v = w / 2, y = cy - FromDIP(kButtonRowFromBottom);
    m_pPrevious->Move(static_cast<int>(h - 1.5 * w - FromDIP(kPreviousGap)), y);
    m_pNext->Move(h - v, y);
    m_pOk->Move(h + v + FromDIP(kOkGap), y);
    // Measured from the client width alone: the field runs on under the
    // right border. Below the margins the controls have no visible area.
    const wxRect kinds = m_pKinds->GetRect();
    m_pKinds->SetSize(kinds.x, kinds.y, std::max(cx - FromDIP(kKindsWidthMargin), 0), kinds.height);
    const wxRect text = m_pText->GetRect();
    m_pText->SetSize(text.x, text.y, std::max(cx - FromDIP(kTextWidthMargin), 0),
                     std::max(cy - FromDIP(kTextHeightMargin), 0));
}

}  // namespace tovlin
