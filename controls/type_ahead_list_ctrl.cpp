#include "controls/type_ahead_list_ctrl.h"

#include "platform/codepage.h"

namespace tovlin {

namespace {

// The 1251 byte of a character, or -1 when 1251 has none.
int AnsiByteOf(wxChar ch) {
    const unsigned char byte = UnicodeToAnsi(static_cast<char32_t>(ch));
    if (byte == '?' && ch != wxT('?')) return -1;
    return byte;
}

}  // namespace

wxBEGIN_EVENT_TABLE(CTypeAheadListCtrl, CTitleTipListCtrl)
    EVT_CHAR(CTypeAheadListCtrl::OnChar)
wxEND_EVENT_TABLE()

CTypeAheadListCtrl::CTypeAheadListCtrl(int nSearchColumn) : m_nSearchColumn(nSearchColumn) {}

bool CTypeAheadListCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
    if (!CTitleTipListCtrl::Create(parent, id, pos, size, style)) return false;
    SetFocus();
    return true;
}

void CTypeAheadListCtrl::OnChar(wxKeyEvent& event) {
    const wxChar ch = event.GetUnicodeKey();
    // Keys without a character (arrows, pages), control characters and
    // shortcuts move between controls or work the list; they are not typed.
    if (ch == WXK_NONE || ch < 0x20 || ch == 0x7F || event.AltDown() || event.ControlDown()) {
        event.Skip();
        return;
    }
    SelectFirstStartingWith(ch);
}

long CTypeAheadListCtrl::SelectFirstStartingWith(wxChar ch) {
    const int typed = AnsiByteOf(ch);
    if (typed < 0) return -1;
    const int lower = kLower1251[typed];
    const int upper = kUpper1251[typed];
    const long count = GetItemCount();
    for (long row = 0; row < count; ++row) {
        // The first character is all the search reads.
        const wxString text = GetCellText(row, m_nSearchColumn, 1);
        if (text.empty()) continue;
        const int first = AnsiByteOf(text[0]);
        if (first < 0 || (first != lower && first != upper)) continue;

        // Only rows that are selected or focused have a state to clear.
        for (long other = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); other != -1;
             other = GetNextItem(other, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            SetItemState(other, 0, wxLIST_STATE_SELECTED);
        const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        if (focused != -1) SetItemState(focused, 0, wxLIST_STATE_FOCUSED);
        SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        EnsureVisible(row);
        return row;
    }
    return -1;
}

}  // namespace tovlin
