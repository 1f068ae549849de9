#pragma once
/// One line of text drawn over itself in several colours, each clipped to a
/// part of the place it stands in: a percent bar's text, say, that takes the
/// opposite colour on each side of the bar's edge.

#include <initializer_list>

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

namespace tovlin {

/// Where, and in which colour, a text is drawn.
struct TextPart {
    wxRect clip;
    wxColour colour;
};

/// Draws `text` in `font` on `dc`, centred in `area` as wxDC::DrawLabel
/// centres it: once for each part, clipped to the part and in its colour. A
/// part of no size draws nothing. A single line, where the DC draws through
/// cairo (GTK), is laid out once for all the parts, not once to be measured
/// and again for every part drawn.
void DrawCentredTextInParts(wxDC& dc, const wxFont& font, const wxString& text, const wxRect& area,
                            std::initializer_list<TextPart> parts);

}  // namespace tovlin
