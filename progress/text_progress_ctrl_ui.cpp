#include "progress/text_progress_ctrl_ui.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/fontenum.h>
#include <wx/settings.h>

#include "platform/cell_font_ui.h"
#include "platform/parted_text_ui.h"
#include "platform/window_state_ui.h"
#include "progress/mem_dc_ui.h"

namespace {

constexpr int kTextHeight = 16;  // pixels at 96 DPI, cell height

// A double truncated toward zero, held to the range of int.
int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

/// The bar's font, `height` pixels high.
wxFont MakeTextFont(int height) {
    // Made once for each height: a font of a size in pixels is found by
    // trying sizes and measuring, and every scan makes a new bar.
    // Kept to the end of the process, past the toolkit's own shutdown.
    static auto* made = new std::map<int, wxFont>;
    if (auto known = made->find(height); known != made->end()) return known->second;
    // Looking a face up enumerates the fonts, far too slow for every paint.
    static const bool hasArial = wxFontEnumerator::IsValidFacename(wxASCII_STR("Arial"));
    const wxFont font = hasArial ? tovlin::FontOfCellHeight(wxASCII_STR("Arial"), wxFONTFAMILY_DEFAULT, height)
                                 : tovlin::FontOfCellHeight(wxString(), wxFONTFAMILY_SWISS, height);
    return made->emplace(height, font).first->second;
}

}  // namespace

wxBEGIN_EVENT_TABLE(CTextProgressCtrl, wxControl)
    EVT_PAINT(CTextProgressCtrl::OnPaint)
    EVT_SIZE(CTextProgressCtrl::OnSize)
    EVT_DPI_CHANGED(CTextProgressCtrl::OnDPIChanged)
wxEND_EVENT_TABLE()

CTextProgressCtrl::CTextProgressCtrl() { Init(); }

CTextProgressCtrl::CTextProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style) {
    Init();
    Create(parent, id, pos, size, style);
}

CTextProgressCtrl::~CTextProgressCtrl() = default;

void CTextProgressCtrl::Init() {
    m_nPos = 0;
    m_nUpper = 100;
    m_nLower = 0;
    m_bShowText = true;
    m_cxBar = -1;
    m_crBar = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    m_crBack = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    m_crTextOnBack = m_crBar;
    m_crTextOnBar = m_crBack;
    m_brBar = wxBrush(m_crBar);
    m_brBack = wxBrush(m_crBack);
}

bool CTextProgressCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
    // Every pixel is painted through the off-screen bitmap; an erase first
    // would only make the bar flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, style)) return false;
    // The text keeps its proportion to the bar on a screen of more than 96
    // DPI, where Windows leaves the scaling to the program.
    m_font = MakeTextFont(FromDIP(kTextHeight));
    // With its own font and colours, a paint context for the control need not
    // ask the theme for them at every paint. Neither shows: every pixel is
    // painted with the colours above.
    SetFont(m_font);
    SetBackgroundColour(m_crBack);
    SetForegroundColour(m_crTextOnBack);
    return true;
}

double CTextProgressCtrl::Fraction() const {
    return static_cast<double>(m_nPos - m_nLower) / static_cast<double>(m_nUpper - m_nLower);
}

int CTextProgressCtrl::SetPos(int nPos) {
    if (!GetHandle()) return -1;
    const int old = m_nPos;
    m_nPos = nPos;
    const int w = TruncToInt(Fraction() * static_cast<double>(GetClientSize().x));
    if (w != m_cxBar) {
        m_cxBar = w;
        Refresh();
        // Under GTK, Update() would first wait for the X server to finish all
        // it was sent before: a round trip for every pixel the bar grows.
        tovlin::PaintInvalidNow(*this);
    }
    return old;
}

void CTextProgressCtrl::SetLabel(const wxString& label) {
    wxControl::SetLabel(label);
    if (label != m_strText) {
        m_strText = label;
        Refresh();
    }
}

wxString CTextProgressCtrl::GetLabel() const { return m_strText; }

int CTextProgressCtrl::GetWindowText(wxChar* buffer, int maxCount) const {
    if (!buffer || maxCount <= 0) return 0;
    const int n = std::min(static_cast<int>(m_strText.length()), maxCount - 1);
    for (int i = 0; i < n; ++i) buffer[i] = m_strText[static_cast<size_t>(i)];
    buffer[n] = wxT('\0');
    return n;
}

wxString CTextProgressCtrl::GetShownText() const {
    if (!m_strText.empty()) return m_strText;
    return wxString::FromAscii((std::to_string(TruncToInt(Fraction() * 100.0)) + "%").c_str());
}

wxSize CTextProgressCtrl::DoGetBestSize() const { return FromDIP(wxSize(100, kTextHeight + 4)); }

void CTextProgressCtrl::OnSize(wxSizeEvent& event) {
    event.Skip();
    m_cxBar = -1;
}

void CTextProgressCtrl::OnDPIChanged(wxDPIChangedEvent& event) {
    event.Skip();
    m_font = MakeTextFont(FromDIP(kTextHeight));
    SetFont(m_font);
    InvalidateBestSize();
    Refresh();
}

void CTextProgressCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC paintDc(this);
    const wxRect r(GetClientSize());
    if (r.IsEmpty()) return;
    CMemDC dc(paintDc);
    if (!dc.IsOk()) return;

    const double f = Fraction();
    // Drawn parts stay inside the control; what lies beyond would not show.
    const int filled = std::clamp(TruncToInt(static_cast<double>(r.width) * f), 0, r.width);
    const wxRect bar(r.x, r.y, filled, r.height);
    const wxRect back(r.x + filled, r.y, r.width - filled, r.height);
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (!bar.IsEmpty()) {
        dc.SetBrush(m_brBar);
        dc.DrawRectangle(bar);
    }
    if (!back.IsEmpty()) {
        dc.SetBrush(m_brBack);
        dc.DrawRectangle(back);
    }
    if (!m_bShowText) return;

    // The same text over both parts, each time in the other part's colour.
    tovlin::DrawCentredTextInParts(dc, m_font, GetShownText(), r, {{bar, m_crTextOnBar}, {back, m_crTextOnBack}});
}
