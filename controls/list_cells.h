#pragma once
/// What the cells of a report-view list show: 1251 text made fit for a row,
/// no more of it than can be seen, and number columns wide enough for their
/// numbers.

#include <cstddef>
#include <string_view>

#include <wx/string.h>

class wxListCtrl;
class wxWindow;

namespace tovlin {

/// 1251 text as a list cell shows it: each byte as the document text of the
/// error detail dialog shows it (ShownChar1251), so that a CR or an LF stays
/// within its row, and a tab as spaces up to the next multiple of eight
/// characters. At most `maxChars` characters.
wxString CellText(std::string_view ansi, std::size_t maxChars = std::string_view::npos);

/// The most characters of a text that can be seen in `width` pixels of
/// `window`'s font, and one more, so that a clipped text still comes out
/// wider than `width` and the list ends it with "…". A list that asks for no
/// more draws a row of 70,000 characters as fast as a short one.
std::size_t CharsToFill(const wxWindow& window, int width);

/// Widens column `column` of `list` when `largestNumber`, in "%li", does not
/// fit in it at the list's current font; it never makes the column narrower
/// than `leastWidth` nor narrower than it is. Returns the pixels it added.
/// Call it when the largest number gains a digit and when the font changes;
/// the user may drag the column narrower again meanwhile.
int FitNumberColumn(wxListCtrl& list, int column, long largestNumber, int leastWidth);

}  // namespace tovlin
