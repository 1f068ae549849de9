#pragma once
/// A report-view list that shows the whole text of a clipped cell in a title
/// tip while the mouse rests on it.

#include <cstddef>
#include <functional>

#include <wx/listctrl.h>

namespace tovlin {

class CTitleTip;

/// The screen that shows most of `window`, in screen coordinates.
wxRect ScreenOf(const wxWindow& window);

/// A list control with a title tip. The tip appears when the mouse moves,
/// with no button, Shift or Ctrl down, over a cell whose text does not fit.
class CTitleTipListCtrl : public wxListCtrl {
public:
    /// The list object and its tip object, without windows yet.
    CTitleTipListCtrl();
    /// Destroys the tip window with the list.
    ~CTitleTipListCtrl() override;

    /// Creates the list window and then its tip window.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);

    /// The row under `point` (client coordinates) or -1; `cellrect` receives
    /// the cell, cut at the right edge of the rows' visible area, and `col`
    /// (when given) its column. A point on the line between two columns
    /// belongs to the left one.
    int CellRectFromPoint(const wxPoint& point, wxRect* cellrect, int* col) const;

    /// The window that shows the rows and takes their mouse input: the list
    /// itself where it is native, the area below the header in the generic
    /// list.
    wxWindow* GetRowArea() const;

    CTitleTip& GetTitleTip() { return *m_titleTip; }

    /// Where a virtual list (wxLC_VIRTUAL) takes the text of a cell from:
    /// the first `maxChars` characters of it are enough. The list asks for
    /// as many as the column can show when it draws a cell, and as many as
    /// the screen can show for a tip.
    using TextSource = std::function<wxString(long row, long column, std::size_t maxChars)>;
    void SetTextSource(TextSource source) { m_textSource = std::move(source); }

    /// At most the first `maxChars` characters of a cell's text.
    wxString GetCellText(long row, long column, std::size_t maxChars) const;

protected:
    void OnMouseMove(wxMouseEvent& event);
    wxString OnGetItemText(long item, long column) const override;

private:
    /// The visible part of the rows' area, in client coordinates.
    wxRect VisibleRowArea() const;

    CTitleTip* m_titleTip;
    TextSource m_textSource;
};

}  // namespace tovlin
