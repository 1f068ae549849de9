#include "controls/title_tip.h"

#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/eventfilter.h>
#include <wx/settings.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "controls/list_cells.h"
#include "controls/title_tip_list_ctrl.h"
#include "platform/window_group_ui.h"

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

namespace tovlin {

namespace {

// The pixels that the text needs beyond its own width to count as fitting,
// and that the tip is wider than the text.
constexpr int kTextSpare = 3;

// When the system does not say, the usual double-click time.
constexpr int kDefaultDoubleClickMs = 500;

std::uint32_t LocalTickCount() { return static_cast<std::uint32_t>(wxGetLocalTimeMillis().GetValue()); }

#ifdef __WXMSW__
// Posts `event` to `target` as the system's own mouse message, at `client`
// in its client area (`screen` on the screen).
void PostNativeMouse(wxWindow* target, const wxMouseEvent& event, const wxPoint& client, const wxPoint& screen) {
    WPARAM keys = 0;
    if (event.LeftIsDown()) keys |= MK_LBUTTON;
    if (event.RightIsDown()) keys |= MK_RBUTTON;
    if (event.MiddleIsDown()) keys |= MK_MBUTTON;
    if (event.Aux1IsDown()) keys |= MK_XBUTTON1;
    if (event.Aux2IsDown()) keys |= MK_XBUTTON2;
    if (event.ShiftDown()) keys |= MK_SHIFT;
    if (event.ControlDown()) keys |= MK_CONTROL;
    UINT message = 0;
    WPARAM wParam = keys;
    LPARAM lParam = MAKELPARAM(client.x, client.y);
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION) {
        message = WM_MOUSEMOVE;
    } else if (type == wxEVT_LEFT_DOWN) {
        message = WM_LBUTTONDOWN;
    } else if (type == wxEVT_LEFT_DCLICK) {
        message = WM_LBUTTONDBLCLK;
    } else if (type == wxEVT_RIGHT_DOWN) {
        message = WM_RBUTTONDOWN;
    } else if (type == wxEVT_MIDDLE_DOWN) {
        message = WM_MBUTTONDOWN;
    } else if (type == wxEVT_MOUSEWHEEL) {
        // The wheel's messages carry the point on the screen.
        message = event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
        wParam = MAKEWPARAM(keys, static_cast<WORD>(static_cast<short>(event.GetWheelRotation())));
        lParam = MAKELPARAM(screen.x, screen.y);
    } else {
        return;
    }
    ::PostMessage(static_cast<HWND>(target->GetHandle()), message, wParam, lParam);
}
#endif

// The longest start of `text` that fits in `width` pixels of `dc`'s font
// with "…" after it.
wxString EndWithEllipsis(const wxString& text, const wxDC& dc, int width) {
    const wxString ellipsis = wxString::FromUTF8("\xE2\x80\xA6");
    const int room = width - dc.GetTextExtent(ellipsis).x;
    wxArrayInt ends;
    dc.GetPartialTextExtents(text, ends);
    std::size_t n = 0;
    while (n < ends.size() && ends[n] <= room) ++n;
    return text.Left(n) + ellipsis;
}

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
        if (event.GetEventType() == wxEVT_KEY_DOWN) {
            m_tip.DismissByInput();
        } else if (!wxWindow::FindFocus()) {
            m_tip.Dismiss();
        }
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
    // border. The border is drawn by the tip itself: a system border would
    // put the client area inside it on some systems and not on others, and
    // the tip's geometry is that of its outer edge. On Windows a popup is
    // owned by the list's window, as a popup window there always is; under
    // GTK it is owned by none, and put in a window group of its own below.
#ifdef __WXMSW__
    wxWindow* const owner = parentWnd;
#else
    wxWindow* const owner = nullptr;
#endif
    if (!wxPopupWindow::Create(owner, wxBORDER_NONE)) return false;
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
    // Taking the tip off the screen shows the window beneath to the mouse,
    // which some systems (Windows) tell of with a move to where the mouse
    // is; only a move of the mouse brings back a tip that a click or key
    // has taken down.
    if (m_bDownByInput && wxGetMousePosition() == m_ptDownByInput) return;
    m_bDownByInput = false;

    // Relative to where the tip will stand: the cell, one pixel wider to the
    // left, upwards and downwards.
    m_rectTitle = wxRect(-xoffset - 1, -1, rectTitle.width + 1, rectTitle.height + 2);

    const wxRect screen(m_pParentWnd->ClientToScreen(rectTitle.GetPosition()), rectTitle.GetSize());
    m_font = m_pParentWnd->GetFont();
    // The tip shows as much of the text as fits between its left edge and
    // the screen's right edge (the whole screen where the cell sticks out),
    // and ends a longer one with "…": a window can be only so wide, and
    // measuring what cannot be seen would hold the program up.
    const wxRect display = ScreenOf(*m_pParentWnd);
    int room = display.GetRight() + 1 - (screen.x + xoffset);
    if (room < screen.width) room = display.width;
    wxString text = titleText;
    const std::size_t most = CharsToFill(*m_pParentWnd, room);
    if (text.length() > most) text.Truncate(most);
    wxScreenDC dc;
    dc.SetFont(m_font);
    int textWidth = dc.GetTextExtent(text).x;

    if (screen.x + xoffset + textWidth + kTextSpare <= screen.GetRight() + 1 - xoffset) return;

    if (textWidth + kTextSpare > room) {
        text = EndWithEllipsis(text, dc, room - kTextSpare);
        textWidth = dc.GetTextExtent(text).x;
    }
    m_strTitle = text;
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

void CTitleTip::DismissByInput() {
    if (!IsShown()) return;
    m_bDownByInput = true;
    m_ptDownByInput = wxGetMousePosition();
    Dismiss();
}

void CTitleTip::OnMouseMove(wxMouseEvent& event) {
    if (!IsShown() || m_rectTitle.Contains(event.GetPosition())) return;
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
    DismissByInput();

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
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWFRAME)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(wxRect(GetClientSize()));
    dc.SetFont(m_font);
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxTRANSPARENT);
    // Inside the border, as the text of a bordered window's client area.
    dc.DrawText(m_strTitle, 1, 1);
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
#ifdef __WXMSW__
    // A native control, the list among them, acts on the system's mouse
    // messages and never sees wx events queued to it.
    PostNativeMouse(target, event, client, screen);
#else
    event.SetPosition(client);
    event.SetEventObject(target);
    event.SetId(target->GetId());
    target->GetEventHandler()->QueueEvent(event.Clone());
#endif
}

}  // namespace tovlin
