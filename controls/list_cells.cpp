#include "controls/list_cells.h"

#include <algorithm>

#include <wx/dcscreen.h>
#include <wx/listctrl.h>

#include "platform/codepage.h"

namespace tovlin {

namespace {

constexpr std::size_t kTabWidth = 8;

// The pixels a list needs beside a cell's text to show it whole: the generic
// list (GTK) draws into the column's width less 8 and sizes a column to its
// texts with 10 to spare; the native list of Windows pads a cell by 6 on
// each side. Pixels at 96 DPI.
#if defined(__WXMSW__) && !defined(__WXUNIVERSAL__)
constexpr int kCellTextMargin = 14;
#else
constexpr int kCellTextMargin = 10;
#endif

// The width of the narrowest character a cell may show in `font`.
int NarrowestCharWidth(const wxFont& font) {
    // Lists share a font or two; the last one measured is kept.
    static wxFont measured;
    static int narrowest = 1;
    if (measured.IsOk() && measured == font) return narrowest;
    wxScreenDC dc;
    dc.SetFont(font);
    int least = 0;
    for (int c = 1; c < 0x100; ++c) {
        const wxString one(wxUniChar(static_cast<unsigned>(ShownChar1251(static_cast<unsigned char>(c)))));
        int w = 0, h = 0;
        dc.GetTextExtent(one, &w, &h);
        if (w > 0 && (least == 0 || w < least)) least = w;
    }
    measured = font;
    narrowest = std::max(least, 1);
    return narrowest;
}

}  // namespace

wxString CellText(std::string_view ansi, std::size_t maxChars) {
    wxString shown;
    shown.reserve(std::min(ansi.size(), maxChars));
    for (const char byte : ansi) {
        if (shown.length() >= maxChars) break;
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\t') {
            const std::size_t spaces = std::min(kTabWidth - shown.length() % kTabWidth, maxChars - shown.length());
            shown.append(spaces, wxUniChar(' '));
            continue;
        }
        shown += wxUniChar(static_cast<unsigned>(ShownChar1251(c)));
    }
    return shown;
}

std::size_t CharsToFill(const wxWindow& window, int width) {
    if (width <= 0) return 1;
    return static_cast<std::size_t>(width / NarrowestCharWidth(window.GetFont())) + 2;
}

int FitNumberColumn(wxListCtrl& list, int column, long largestNumber, int leastWidth) {
    int textWidth = 0;
    list.GetTextExtent(wxString::Format(wxS("%li"), largestNumber), &textWidth, nullptr);
    const int needed = std::max(leastWidth, textWidth + list.FromDIP(kCellTextMargin));
    const int width = list.GetColumnWidth(column);
    if (width >= needed) return 0;
    list.SetColumnWidth(column, needed);
    return needed - width;
}

}  // namespace tovlin
