#include "platform/cell_font_ui.h"

#include <wx/dcscreen.h>
#include <wx/fontenum.h>

#include "tests/support/gui_test.h"

namespace {

// The font found for a cell height is the one wx makes when asked for that
// height: the same size in points, and so the same cells, for the faces the
// program asks for, from a tiny cell to a large one.
TEST(CellFont, IsTheFontWxMakesForThatCellHeight) {
    struct Face {
        const char* name;  // "" for the family's own
        wxFontFamily family;
    };
    const Face faces[] = {{"Arial", wxFONTFAMILY_DEFAULT},
                          {"", wxFONTFAMILY_SWISS},
                          {"Courier New", wxFONTFAMILY_TELETYPE},
                          {"", wxFONTFAMILY_TELETYPE}};
    wxScreenDC dc;
    for (const Face& face : faces) {
        const wxString name = wxString::FromUTF8(face.name);
        if (!name.empty() && !wxFontEnumerator::IsValidFacename(name)) continue;
        for (int height : {4, 8, 11, 12, 13, 16, 20, 24, 31, 32, 48}) {
            SCOPED_TRACE(std::string(face.name) + " " + std::to_string(height));
            wxFontInfo info(wxSize(0, height));
            info.Family(face.family);
            if (!name.empty()) info.FaceName(name);
            const wxFont expected(info);
            const wxFont found = tovlin::FontOfCellHeight(name, face.family, height);
            EXPECT_EQ(found.GetFractionalPointSize(), expected.GetFractionalPointSize());
            EXPECT_EQ(found.GetFaceName(), expected.GetFaceName());
            dc.SetFont(found);
            const int cell = dc.GetCharHeight();
            dc.SetFont(expected);
            EXPECT_EQ(cell, dc.GetCharHeight());
        }
    }
}

}  // namespace
