#pragma once
/// The title tip: a small window right over a list cell that shows the cell's
/// whole text.

#include <cstdint>
#include <functional>
#include <memory>

#include <wx/font.h>
#include <wx/popupwin.h>

class wxEventFilter;

namespace tovlin {

/// A popup in the info-tip colours, laid over a cell whose text does not fit,
/// drawn in the list's font. While it is up it holds the mouse: moving out of
/// the cell takes it down, and the first click or key goes on to the window
/// beneath as if the tip had not been there, a quick second click as a double
/// click.
class CTitleTip : public wxPopupWindow {
public:
    /// The tip object, without its window yet.
    CTitleTip();
    ~CTitleTip() override;

    /// Creates the hidden tip window for `parentWnd`, the list whose cells it
    /// shows. The window has no parent of its own.
    virtual bool Create(wxWindow* parentWnd);

    /// Shows `titleText` over `rectTitle` (a cell, in the list's client
    /// coordinates), `xoffset` pixels in from the cell's left edge where the
    /// list draws the text, if the text with 3 pixels to spare does not fit
    /// between those offsets. A text wider than the screen leaves from it is
    /// cut there and ended with "…". Does nothing while the tip is up or while
    /// none of the program's windows has the keyboard focus.
    void Show(const wxRect& rectTitle, const wxString& titleText, int xoffset);
    using wxPopupWindow::Show;

    /// Takes the tip down and lets go of the mouse.
    void Dismiss();

    /// The text shown, and where the mouse may move without taking the tip
    /// down (tip client coordinates).
    const wxString& GetTitleText() const { return m_strTitle; }
    const wxRect& GetTitleRect() const { return m_rectTitle; }

    /// Milliseconds of a free-running clock, wrapping at 2^32; replaceable so
    /// that tests can tell a double click from two clicks.
    std::function<std::uint32_t()> m_tickCount;

private:
    class InputWatch;

    void OnMouseMove(wxMouseEvent& event);
    void OnButtonDown(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    /// Takes the tip down for a click or key, to stay down until the mouse
    /// moves.
    void DismissByInput();

    /// The window under `screen` once the tip is down; the list when there is
    /// none of the program's.
    wxWindow* WindowUnder(const wxPoint& screen) const;
    /// Queues `event` for `target` at `screen` if that lies in its client
    /// area, as a click or a move right there would arrive.
    void PostMouse(wxWindow* target, wxMouseEvent event, const wxPoint& screen) const;

    // Tick count of the last left-button press on the tip; none at first.
    std::uint32_t m_dwLastLButtonDown = 0;
    bool m_bLButtonDownSeen = false;
    // Where the mouse was when a click or key last took the tip down.
    bool m_bDownByInput = false;
    wxPoint m_ptDownByInput;
    wxWindow* m_pParentWnd = nullptr;
    wxRect m_rectTitle;
    wxString m_strTitle;
    wxFont m_font;
    std::unique_ptr<wxEventFilter> m_pInputWatch;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace tovlin
