#include "platform/cell_font_ui.h"

#include <algorithm>

#include <wx/dcscreen.h>

namespace tovlin {

namespace {

wxFontInfo InfoOf(wxFontInfo info, const wxString& face, wxFontFamily family) {
    info.Family(family);
    if (!face.empty()) info.FaceName(face);
    return info;
}

}  // namespace

wxFont FontOfCellHeight(const wxString& face, wxFontFamily family, int height) {
#ifdef __WXMSW__
    // Windows makes a font of a given cell height itself.
    return wxFont(InfoOf(wxFontInfo(wxSize(0, height)), face, family));
#else
    // wx halves and doubles from the default size, and every size it tries is
    // a font loaded, over a millisecond each the first time. A cell is about
    // 1.05 em high, so the size worked out from that is the answer or next to
    // it: two or three sizes tried.
    wxScreenDC dc;
    const int ppi = dc.GetPPI().y > 0 ? dc.GetPPI().y : 96;
    int points = std::max(1, height * 72 * 100 / (ppi * 105));
    wxFont font(InfoOf(wxFontInfo(points), face, family));
    const auto fits = [&](int size) {
        font.SetPointSize(size);
        dc.SetFont(font);
        return dc.GetCharHeight() <= height;
    };
    if (fits(points)) {
        // A font whose cells stop growing must not keep the search going.
        for (int tries = 0; tries < 64 && fits(points + 1); ++tries) ++points;
    } else {
        while (points > 1 && !fits(--points)) {}
    }
    font.SetPointSize(points);
    return font;
#endif
}

}  // namespace tovlin
