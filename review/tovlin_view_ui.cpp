#include "review/tovlin_view_ui.h"

#include <algorithm>

#include "platform/wx_text.h"
#include "review/report.h"

namespace tovlin {

namespace {
constexpr int kNumberColumnWidth = 40;
constexpr int kDatabaseColumnWidth = 100;
}  // namespace

wxBEGIN_EVENT_TABLE(CTovlinView, wxListView)
    EVT_CHAR_HOOK(CTovlinView::OnCharHook)
    EVT_MENU(wxID_SAVE, CTovlinView::OnFileSaveCommand)
    EVT_MENU(wxID_SAVEAS, CTovlinView::OnFileSaveAsCommand)
wxEND_EVENT_TABLE()

CTovlinView::CTovlinView(wxWindow* parent)
    : wxListView(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL) {}

void CTovlinView::OnInitialUpdate() {
    if (GetColumnCount() != 0) return;
    AppendColumn(wxASCII_STR("#"), wxLIST_FORMAT_LEFT, kNumberColumnWidth);
    AppendColumn(wxString::FromUTF8("Номер в базе"), wxLIST_FORMAT_LEFT, kDatabaseColumnWidth);
    AppendColumn(wxString::FromUTF8("Ошибка в названии документа"), wxLIST_FORMAT_LEFT, GetSize().x - 200);
    // The last column then fills the rest of the width, or takes the width of
    // its header if that is more; later resizes of the window keep the widths.
    SetColumnWidth(2, wxLIST_AUTOSIZE_USEHEADER);
    const int rest = GetClientSize().x - kNumberColumnWidth - kDatabaseColumnWidth;
    SetColumnWidth(2, std::max(GetColumnWidth(2), rest));
}

void CTovlinView::ClearErrors() {
    DeleteAllItems();
    m_errors.clear();
    m_errors.shrink_to_fit();
}

void CTovlinView::AddError(std::int32_t number, const Lines& kinds, const Lines& tagNineLines, const Lines& textLines) {
    m_errors.push_back(DocRecord{number, kinds, tagNineLines, textLines});
    if (m_bBatch)
        ShowPendingRows();
    else
        ShowRows();
}

void CTovlinView::ShowRows() {
    const long shown = GetItemCount();
    const long count = static_cast<long>(m_errors.size());
    m_lastShown = std::chrono::steady_clock::now();
    if (shown == count) return;
    SetItemCount(count);
    // Only rows that can be seen need painting; the rest appear on scrolling.
    const long top = GetTopItem();
    const long first = std::max(shown, top), last = std::min(count - 1, top + GetCountPerPage());
    if (first <= last) RefreshItems(first, last);
}

void CTovlinView::BeginBatch() {
    m_bBatch = true;
    m_lastShown = {};  // the first error shows at once
}

void CTovlinView::ShowPendingRows() {
    if (static_cast<std::size_t>(GetItemCount()) != m_errors.size() &&
        std::chrono::steady_clock::now() - m_lastShown >= std::chrono::milliseconds(100))
        ShowRows();
}

void CTovlinView::EndBatch() {
    m_bBatch = false;
    ShowRows();
}

std::string CTovlinView::ErrorTextAt(std::size_t row) const {
    const Lines& kinds = m_errors.at(row).kinds;
    return ErrorText(kinds.empty() ? std::string_view() : std::string_view(kinds.front()));
}

wxString CTovlinView::RowText(long row, int column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_errors.size()) return wxString();
    switch (column) {
        case 0: return wxString::Format(wxASCII_STR("%ld"), row + 1);
        case 1:
            return wxString::Format(wxASCII_STR("%ld"),
                                    static_cast<long>(m_errors[static_cast<std::size_t>(row)].number));
        case 2: return FromAnsi(ErrorTextAt(static_cast<std::size_t>(row)));
        default: return wxString();
    }
}

wxString CTovlinView::OnGetItemText(long item, long column) const { return RowText(item, static_cast<int>(column)); }

int CTovlinView::OnGetItemImage(long) const { return -1; }

void CTovlinView::OnCharHook(wxKeyEvent& event) {
    // F1 and Shift+F1 would reach the window's help accelerators next; from
    // the list they show no help.
    const int modifiers = event.GetModifiers();
    if (event.GetKeyCode() == WXK_F1 && (modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT)) return;
    event.Skip();
}

void CTovlinView::OnFileSave() {}

void CTovlinView::OnFileSaveAs() {}

void CTovlinView::OnFileSaveCommand(wxCommandEvent&) { OnFileSave(); }

void CTovlinView::OnFileSaveAsCommand(wxCommandEvent&) { OnFileSaveAs(); }

}  // namespace tovlin
