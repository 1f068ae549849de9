#pragma once
/// Fonts asked for by the height of their character cells, in pixels.

#include <wx/font.h>
#include <wx/string.h>

namespace tovlin {

/// The font of `family` and `face` (none: the family's) whose character
/// cells are at most `height` pixels high, the largest such in whole points:
/// the font wxFontInfo(wxSize(0, height)) gives, found with fewer fonts made
/// on the way where wx finds it by trying sizes (GTK).
wxFont FontOfCellHeight(const wxString& face, wxFontFamily family, int height);

}  // namespace tovlin
