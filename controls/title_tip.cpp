#include "controls/title_tip.h"

#include <wx/dcclient.h>
#include <wx/eventfilter.h>
#include <wx/settings.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "platform/window_group_ui.h"

namespace tovlin {

namespace {

// The pixels that the text needs beyond its own width to count as fitting,
// and that the tip is wider than the text.
constexpr int kTextSpare = 3;

// When the system does not say, the usual double-click time.
constexpr int kDefaultDoubleClickMs = 500;

std::uint32_t LocalTickCount() { return static_cast<std::uint32_t>(wxGetLocalTimeMillis().GetValue()); }

}  // namespace

/// Watches the program's input while the tip is up: a key press takes the
/// tip down and goes on where it was going, and so does any event once none
/// of the program's windows has the focus.
class CTitleTip::InputWatch : public wxEventFilter {
public:
    explicit InputWatch(CTitleTip& tip) : m_tip(tip) { wxEvtHandler::AddFilter(this); }
    ~InputWatch() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override {
        if (!m_tip.IsShown()) return Event_Skip;
        if (event.GetEventType() == wxEVT_KEY_DOWN || !wxWindow::FindFocus()) m_tip.Dismiss();
        return Event_Skip;
    }

private:
    CTitleTip& m_tip;
};

wxBEGIN_EVENT_TABLE(CTitleTip, wxPopupWindow)
    EVT_MOTION(CTitleTip::OnMouseMove)
    EVT_LEFT_DOWN(CTitleTip::OnButtonDown)
    EVT_LEFT_DCLICK(CTitleTip::OnButtonDown)
    EVT_RIGHT_DOWN(CTitleTip::OnButtonDown)
    EVT_RIGHT_DCLICK(CTitleTip::OnButtonDown)
    EVT_MIDDLE_DOWN(CTitleTip::OnButtonDown)
    EVT_MIDDLE_DCLICK(CTitleTip::OnButtonDown)
    EVT_MOUSEWHEEL(CTitleTip::OnMouseWheel)
    EVT_PAINT(CTitleTip::OnPaint)
    EVT_MOUSE_CAPTURE_LOST(CTitleTip::OnCaptureLost)
wxEND_EVENT_TABLE()

CTitleTip::CTitleTip() : m_tickCount(LocalTickCount) {}

CTitleTip::~CTitleTip() {
    if (HasCapture()) ReleaseMouse();
}

bool CTitleTip::Create(wxWindow* parentWnd) {
    m_pParentWnd = parentWnd;
    // A window of its own; its look is what a window class would give it
    // elsewhere: the arrow cursor, the info-tip background and a thin
    // border. On Windows a popup is owned by the list's window, as a popup
    // window there always is; under GTK it is owned by none, and put in a
    // window group of its own below.
#ifdef __WXMSW__
    wxWindow* const owner = parentWnd;
#else
    wxWindow* const owner = nullptr;
#endif
    if (!wxPopupWindow::Create(owner, wxBORDER_SIMPLE)) return false;
    SetName(wxASCII_STR("ZTitleTip"));
    // The dialog that holds the list may be modal; the tip must still get
    // the mouse it holds.
    PutInOwnWindowGroup(this);
    SetCursor(wxCursor(wxCURSOR_ARROW));
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    m_pInputWatch = std::make_unique<InputWatch>(*this);
    return true;
}

void CTitleTip::Show(const wxRect& rectTitle, const wxString& titleText, int xoffset) {
    if (!m_pParentWnd || IsShown() || !wxWindow::FindFocus()) return;

    // Relative to where the tip will stand: the cell, one pixel wider to the
    // left, upwards and downwards.
    m_rectTitle = wxRect(-xoffset - 1, -1, rectTitle.width + 1, rectTitle.height + 2);

    const wxRect screen(m_pParentWnd->ClientToScreen(rectTitle.GetPosition()), rectTitle.GetSize());
    m_font = m_pParentWnd->GetFont();
    int textWidth = 0;
    GetTextExtent(titleText, &textWidth, nullptr, nullptr, nullptr, &m_font);

    if (screen.x + xoffset + textWidth + kTextSpare <= screen.GetRight() + 1 - xoffset) return;

    m_strTitle = titleText;
    SetSize(screen.x + xoffset, screen.y, textWidth + kTextSpare, screen.height);
    wxPopupWindow::Show(true);
    Raise();
    Refresh();
    CaptureMouse();
}

void CTitleTip::Dismiss() {
    if (HasCapture()) ReleaseMouse();
    if (IsShown()) Hide();
}

void CTitleTip::OnMouseMove(wxMouseEvent& event) {
    // Measured from the tip's outer edge: on Windows its client area starts
    // inside the border.
    const wxPoint fromEdge = ClientToScreen(event.GetPosition()) - GetScreenPosition();
    if (!IsShown() || m_rectTitle.Contains(fromEdge)) return;
    const wxPoint screen = ClientToScreen(event.GetPosition());
    Dismiss();
    wxMouseEvent move(event);
    move.SetEventType(wxEVT_MOTION);
    PostMouse(WindowUnder(screen), move, screen);
}

void CTitleTip::OnButtonDown(wxMouseEvent& event) {
    if (!IsShown()) return;
    bool doubleClick = false;
    if (event.GetButton() == wxMOUSE_BTN_LEFT) {
        const std::uint32_t now = m_tickCount();
        int doubleClickMs = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
        if (doubleClickMs <= 0) doubleClickMs = kDefaultDoubleClickMs;
        doubleClick = m_bLButtonDownSeen && now - m_dwLastLButtonDown <= static_cast<std::uint32_t>(doubleClickMs);
        m_dwLastLButtonDown = now;
        m_bLButtonDownSeen = true;
    }
    const wxPoint screen = ClientToScreen(event.GetPosition());
    Dismiss();

    // The press as the window beneath would have had it; a press that ends a
    // double click on the tip becomes a double click there.
    wxMouseEvent press(event);
    switch (event.GetButton()) {
        case wxMOUSE_BTN_LEFT: press.SetEventType(doubleClick ? wxEVT_LEFT_DCLICK : wxEVT_LEFT_DOWN); break;
        case wxMOUSE_BTN_RIGHT: press.SetEventType(wxEVT_RIGHT_DOWN); break;
        default: press.SetEventType(wxEVT_MIDDLE_DOWN); break;
    }
    wxWindow* target = WindowUnder(screen);
    // A real click gives the list the focus; a queued one does not by itself.
    if (target && (target == m_pParentWnd || m_pParentWnd->IsDescendant(target))) m_pParentWnd->SetFocus();
    PostMouse(target, press, screen);
}

void CTitleTip::OnMouseWheel(wxMouseEvent& event) {
    // The wheel turns what lies beneath, as it does with no tip up.
    const wxPoint screen = ClientToScreen(event.GetPosition());
    Dismiss();
    PostMouse(WindowUnder(screen), event, screen);
}

void CTitleTip::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetFont(m_font);
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.DrawText(m_strTitle, 0, 0);
}

void CTitleTip::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (IsShown()) Hide();
}

wxWindow* CTitleTip::WindowUnder(const wxPoint& screen) const {
    wxWindow* window = wxFindWindowAtPoint(screen);
    if (!window || window == this) return m_pParentWnd;
    return window;
}

void CTitleTip::PostMouse(wxWindow* target, wxMouseEvent event, const wxPoint& screen) const {
    if (!target) return;
    const wxPoint client = target->ScreenToClient(screen);
    // Frames, borders and scroll bars handle their own mouse input, which
    // cannot be queued from here.
    if (!wxRect(target->GetClientSize()).Contains(client)) return;
    event.SetPosition(client);
    event.SetEventObject(target);
    event.SetId(target->GetId());
    target->GetEventHandler()->QueueEvent(event.Clone());
}

}  // namespace tovlin
