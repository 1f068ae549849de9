#include "controls/title_tip_list_ctrl.h"

#include <algorithm>

#include <wx/display.h>

#include "controls/list_cells.h"
#include "controls/title_tip.h"

namespace tovlin {

namespace {

// Where the list draws a cell's text: in the first column this many pixels
// right of the item's label, in the others this many right of the cell. The
// generic list (not on Windows) draws every column's text 2 pixels in, its
// label starting at the cell's edge.
constexpr int kLabelTextOffset = 2;
#if defined(__WXMSW__) && !defined(__WXUNIVERSAL__)
constexpr int kSubItemTextOffset = 5;
#else
constexpr int kSubItemTextOffset = 2;
#endif

}  // namespace

wxRect ScreenOf(const wxWindow& window) {
    const int display = wxDisplay::GetFromWindow(&window);
    return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetGeometry();
}

CTitleTipListCtrl::CTitleTipListCtrl() : m_titleTip(new CTitleTip) {}

CTitleTipListCtrl::~CTitleTipListCtrl() {
    m_titleTip->Dismiss();
    if (m_titleTip->GetHandle()) {
        m_titleTip->Destroy();
    } else {
        delete m_titleTip;
    }
}

bool CTitleTipListCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
    if (!wxListCtrl::Create(parent, id, pos, size, style)) return false;
    if (!m_titleTip->Create(this)) return false;
    GetRowArea()->Bind(wxEVT_MOTION, &CTitleTipListCtrl::OnMouseMove, this);
    return true;
}

wxString CTitleTipListCtrl::OnGetItemText(long item, long column) const {
    // No more than the column can show: measuring and drawing a cell then
    // costs the same whatever the length of its text.
    return GetCellText(item, column, CharsToFill(*this, GetColumnWidth(column)));
}

wxString CTitleTipListCtrl::GetCellText(long row, long column, std::size_t maxChars) const {
    wxString text;
    if (!IsVirtual())
        text = GetItemText(row, column);
    else if (m_textSource)
        text = m_textSource(row, column, maxChars);
    if (text.length() > maxChars) text.Truncate(maxChars);
    return text;
}

wxWindow* CTitleTipListCtrl::GetRowArea() const {
#if defined(__WXMSW__) && !defined(__WXUNIVERSAL__)
    return const_cast<CTitleTipListCtrl*>(this);
#else
    // The generic list draws its rows in a child below the header, the
    // window that its scrolling moves.
    return GetTargetWindow();
#endif
}

wxRect CTitleTipListCtrl::VisibleRowArea() const {
    const wxWindow* area = GetRowArea();
    if (area == this) return GetClientRect();
    return wxRect(ScreenToClient(area->ClientToScreen(wxPoint(0, 0))), area->GetClientSize());
}

int CTitleTipListCtrl::CellRectFromPoint(const wxPoint& point, wxRect* cellrect, int* col) const {
    const int count = GetItemCount();
    const int top = GetTopItem();
    // The partly visible row at the bottom counts too.
    const int last = std::min(top + GetCountPerPage(), count);
    const int columns = GetColumnCount();
    const int clientRight = VisibleRowArea().GetRight() + 1;
    for (int row = top; row <= last && row < count; ++row) {
        wxRect bounds;
        if (!GetItemRect(row, bounds, wxLIST_RECT_BOUNDS) || !bounds.Contains(point)) continue;
        int x = bounds.x;
        for (int c = 0; c < columns; ++c) {
            const int width = GetColumnWidth(c);
            if (x <= point.x && point.x <= x + width) {
                if (point.x > clientRight) return -1;
                if (col) *col = c;
                *cellrect = wxRect(x, bounds.y, std::min(x + width, clientRight) - x, bounds.height);
                return row;
            }
            x += width;
        }
    }
    return -1;
}

void CTitleTipListCtrl::OnMouseMove(wxMouseEvent& event) {
    // The list handles every move as usual, tip or not.
    event.Skip();
    if (event.ButtonIsDown(wxMOUSE_BTN_ANY) || event.ShiftDown() || event.ControlDown()) return;
    wxWindow* area = GetRowArea();
    const wxPoint point =
        area == this ? event.GetPosition() : ScreenToClient(area->ClientToScreen(event.GetPosition()));
    wxRect cell;
    int col = 0;
    const int row = CellRectFromPoint(point, &cell, &col);
    if (row < 0) return;
    int offset = kSubItemTextOffset;
    if (col == 0) {
        wxRect label;
        GetItemRect(row, label, wxLIST_RECT_LABEL);
        offset = label.x - cell.x + kLabelTextOffset;
    }
    cell.y -= 1;
    cell.height += 1;
    // A tip shows no more than the screen can.
    m_titleTip->Show(cell, GetCellText(row, col, CharsToFill(*this, ScreenOf(*this).width)), offset);
}

}  // namespace tovlin
