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
    // Every character at once, each after a space: one text laid out instead
    // of 255 (a millisecond at the first rows of a scan), and a space keeps
    // a character from kerning with the one before it. A character's width
    // is where it ends less where its space ends.
    wxString all;
    for (int c = 1; c < 0x100; ++c) {
        all += wxUniChar(' ');
        all += wxUniChar(static_cast<unsigned>(ShownChar1251(static_cast<unsigned char>(c))));
    }
    wxScreenDC dc;
    dc.SetFont(font);
    wxArrayInt ends;
    int least = 0;
    if (dc.GetPartialTextExtents(all, ends) && ends.size() == all.length()) {
        for (std::size_t i = 1; i < ends.size(); i += 2) {
            const int w = ends[i] - ends[i - 1];
            if (w > 0 && (least == 0 || w < least)) least = w;
        }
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
