#include "platform/parted_text_ui.h"

#include <cstring>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "tests/support/gui_test.h"

namespace {

const wxSize kPicture(240, 40);

// A picture of kPicture, white, drawn on by `draw` with the DC's origin at
// `origin` (a paint of part of a window draws so).
template <class Draw>
wxImage Picture(const wxPoint& origin, const wxFont& font, Draw draw) {
    wxBitmap bitmap(kPicture);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetDeviceOrigin(origin.x, origin.y);
        dc.SetFont(font);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetWidth() * a.GetHeight() * 3)) == 0;
}

// Each part shows the text just as the toolkit's own centred label, clipped to
// the part, shows it: the same place to the pixel and the same glyphs, for
// short and long texts, fonts small and large, an edge anywhere, a DC whose
// origin is moved, and a place narrower than the text.
TEST(PartedText, DrawsEachPartAsTheToolkitsCentredLabelClippedToIt) {
    const wxRect whole(wxPoint(0, 0), kPicture);
    struct Case {
        const char* text;
        int points;
        int edge;  // where the first part ends and the second begins
        wxPoint origin;
        wxRect area;
    };
    const Case cases[] = {
        {"0%", 12, 0, {0, 0}, whole},       {"37%", 12, 120, {0, 0}, whole}, {"100%", 12, 240, {0, 0}, whole},
        {"50%", 9, 119, {0, 0}, whole},     {"50%", 20, 121, {0, 0}, whole}, {"Идёт поиск", 12, 100, {0, 0}, whole},
        {"99%", 12, 117, {-30, -7}, whole}, {"1%", 16, 2, {5, 3}, whole},    {"100%", 20, 30, {0, 0}, {17, 5, 31, 21}},
    };
    // And the edge swept across a text pixel by pixel, from wholly right of
    // it to wholly left of it: a part the text just reaches still shows it.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (int edge = 85; edge <= 155; ++edge) all.push_back({"37%", 12, edge, {0, 0}, whole});
    for (int edge = 90; edge <= 150; edge += 3) all.push_back({"Идёт поиск", 9, edge, {-4, 2}, whole});
    const wxColour first(0, 90, 200), second(250, 250, 240);
    for (const Case& c : all) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.points) + "pt, edge " + std::to_string(c.edge));
        const wxFont font(wxFontInfo(c.points).FaceName(wxASCII_STR("Arial")));
        const wxString text = wxString::FromUTF8(c.text);
        const wxRect left(0, 0, c.edge, kPicture.y), right(c.edge, 0, kPicture.x - c.edge, kPicture.y);
        const wxImage drawn = Picture(c.origin, font, [&](wxDC& dc) {
            tovlin::DrawCentredTextInParts(dc, font, text, c.area, {{left, first}, {right, second}});
        });
        const wxImage expected = Picture(c.origin, font, [&](wxDC& dc) {
            for (const auto& [part, colour] : {std::make_pair(left, first), std::make_pair(right, second)}) {
                if (part.IsEmpty()) continue;
                dc.SetClippingRegion(part);
                dc.SetTextForeground(colour);
                dc.DrawLabel(text, c.area, wxALIGN_CENTER);
                dc.DestroyClippingRegion();
            }
        });
        EXPECT_TRUE(SamePixels(drawn, expected));
    }
}

}  // namespace
