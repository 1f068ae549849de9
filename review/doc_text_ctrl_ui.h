#pragma once
/// The document text of the error detail dialog.

#include <array>

#include <wx/timer.h>
#include <wx/window.h>

#include "review/text_grid.h"
#include "scan/doc_record.h"

class wxDPIChangedEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxScrollWinEvent;

namespace tovlin {

/// A read-only multi-line view of 1251 text in a fixed-pitch font, with both
/// scroll bars, a caret, selection by mouse and keys, and copying. Only the
/// rows and columns on screen are laid out and converted to window text, so
/// any text shows at once, also a single line of a hundred megabytes, which
/// a native text control would spend minutes laying out.
class CDocTextCtrl : public wxWindow {
public:
    CDocTextCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

    /// Picks and measures the text font for the DPI of `window`'s screen,
    /// which the first control would otherwise do: asking the system for its
    /// fonts takes a while once.
    static void PrepareFont(const wxWindow& window);

    /// Shows `lines`, each followed by a line end, from the top left corner,
    /// with the caret at the start and nothing selected.
    void SetLines(Lines lines);
    const Lines& GetLines() const { return m_lines; }

    /// The whole text as shown: every line followed by "\n".
    wxString GetValue() const;
    /// Rows of the text: its lines and the empty one after the last line end.
    int GetNumberOfLines() const { return static_cast<int>(m_grid.LineCount()); }
    /// Row `row` as window text: NUL and bytes without a character as U+FFFD.
    wxString GetLineText(long row) const;

    /// Puts the caret at `pos` with nothing selected, and scrolls it into view.
    void SetInsertionPoint(TextPos pos);
    TextPos GetInsertionPoint() const { return m_caret; }
    /// Selects from `anchor` to `caret`; the caret ends at `caret`.
    void SetSelection(TextPos anchor, TextPos caret);
    bool HasSelection() const { return m_anchor != m_caret; }
    /// The selected text as window text, lines joined by "\n".
    wxString GetStringSelection() const;
    void SelectAll();
    /// Puts the selection on the clipboard.
    void Copy();

    /// The first row and column shown.
    std::size_t GetFirstVisibleRow() const { return m_nTop; }
    std::size_t GetFirstVisibleColumn() const { return m_nLeft; }
    /// Width and height of one character cell in pixels.
    wxSize GetCellSize() const { return {m_nCellW, m_nCellH}; }

    bool AcceptsFocusFromKeyboard() const override { return true; }

protected:
    wxSize DoGetBestClientSize() const override;
#ifdef __WXMSW__
    // In a dialog, Windows keeps the arrow keys for moving between controls
    // unless the control asks for them, as an edit control does; Tab and
    // Enter stay with the dialog.
    bool MSWHandleMessage(WXLRESULT* result, WXUINT message, WXWPARAM wParam, WXLPARAM lParam) override;
#endif

private:
    void PickFont();
    std::size_t PageRows() const;
    std::size_t PageColumns() const;
    void UpdateScrollBars();
    void ScrollTo(std::size_t top, std::size_t left);
    void ShowCaret();
    void MoveCaret(TextPos pos, bool extend);
    TextPos HitTest(const wxPoint& point) const;
    TextPos Clamp(TextPos pos) const;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnBlink(wxTimerEvent& event);
    void OnDPIChanged(wxDPIChangedEvent& event);

    Lines m_lines;
    TextGrid m_grid;
    TextPos m_anchor, m_caret;
    std::size_t m_nWantedColumn = 0;  // kept while moving up and down
    std::size_t m_nTop = 0, m_nLeft = 0;
    int m_nCellW = 8, m_nCellH = 16;
    // Whether a byte's character is exactly one cell wide in the font; the
    // others are drawn one by one, centred in their cell, so that the
    // columns stay straight.
    std::array<bool, 256> m_bCellWide{};
    bool m_bDragging = false;
    bool m_bUpdatingBars = false;
    bool m_bCaretOn = false;
    wxTimer m_blink;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace tovlin
