#pragma once
/// The percent bar of the progress dialog.

#ifdef _WIN32
// <windows.h> makes GetWindowText a macro for GetWindowTextW. It is taken in
// once here and the macro undone, so the method keeps its name whatever is
// included after this header.
#include <wx/msw/wrapwin.h>
#undef GetWindowText
#endif

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/control.h>
#include <wx/font.h>
#include <wx/string.h>

class wxPaintEvent;
class wxSizeEvent;
class wxDPIChangedEvent;

/// A progress bar that paints itself: a filled part in the highlight colour,
/// an empty part in the window colour, and across the whole control a centred
/// text (by default the percentage) drawn in the opposite colour on each part,
/// so that a character on the edge of the bar is split between the two.
///
/// The label stands for the text: an empty label brings the percentage back.
/// `SetPos` repaints at once, and only when the filled width changes, so the
/// bar advances while its owner is busy and not dispatching events.
class CTextProgressCtrl : public wxControl {
public:
    /// A bar without a window yet; `Create` makes the window.
    CTextProgressCtrl();
    /// A bar with its window.
    CTextProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);
    ~CTextProgressCtrl() override;

    /// Makes the window of a bar constructed without one.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);

    /// Moves the bar to `nPos` and returns the previous position; without a
    /// window returns -1 and changes nothing.
    int SetPos(int nPos);
    /// The current position.
    int GetPos() const { return m_nPos; }

    /// Replaces the percentage with `label`; an empty label brings it back.
    /// Setting the text already shown does not repaint.
    void SetLabel(const wxString& label) override;
    /// The text set through `SetLabel`, empty while the percentage shows.
    wxString GetLabel() const override;
    /// Copies the text into a caller's buffer of `maxCount` characters: at most
    /// `maxCount` - 1 characters and a terminating zero. Returns the number of
    /// characters copied; 0 for a missing buffer.
    int GetWindowText(wxChar* buffer, int maxCount) const;

    /// The text the bar paints now: the label, or the percentage.
    wxString GetShownText() const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void Init();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    // Moved to a screen of another resolution.
    void OnDPIChanged(wxDPIChangedEvent& event);
    double Fraction() const;

    int m_nPos;
    int m_nUpper;
    int m_nLower;
    wxString m_strText;
    bool m_bShowText;
    int m_cxBar;
    wxColour m_crBar;
    wxColour m_crBack;
    wxColour m_crTextOnBack;
    wxColour m_crTextOnBar;
    // Made once: the bar repaints for every pixel it grows, and each new font
    // or brush costs the window system more than the painting itself.
    wxFont m_font;
    wxBrush m_brBar;
    wxBrush m_brBack;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_NO_COPY_CLASS(CTextProgressCtrl);
};
