#include "platform/parted_text_ui.h"

#ifdef __WXGTK__
#include <cmath>

#include <wx/fontutil.h>  // wxNativeFontInfo::description
#include <wx/graphics.h>

#include "platform/gtk_function_ui.h"
#endif

namespace tovlin {

#ifdef __WXGTK__
namespace {

/// Where a line of `extent` stands centred in `area`, as DrawLabel puts it.
wxPoint CentredAt(const wxRect& area, const wxSize& extent) {
    // GetRight() is left + width - 1, hence the + 1. With left 10, width 100 and a text 40 wide, x
    // is (10 + 109 + 1 - 40) / 2 = 40, which leaves 30 pixels on both sides.
    return wxPoint((area.GetLeft() + area.GetRight() + 1 - extent.x) / 2,
                   (area.GetTop() + area.GetBottom() + 1 - extent.y) / 2);
}

/// The text laid out once by Pango on the cairo context the DC draws through,
/// and shown for every part: what wx's cairo context does for each DrawText,
/// which lays the text out again each time, and once more to measure it.
/// False, having drawn nothing, where the DC draws otherwise.
bool DrawThroughCairo(wxDC& dc, const wxFont& font, const wxString& text, const wxRect& area,
                      std::initializer_list<TextPart> parts) {
    struct Cairo;
    using CreateLayout = PangoLayout* (*)(Cairo*);
    using SetFontDescription = void (*)(PangoLayout*, const PangoFontDescription*);
    using SetText = void (*)(PangoLayout*, const char*, int);
    struct Extent {
        int x, y, width, height;  // PangoRectangle
    };
    using GetExtents = void (*)(PangoLayout*, Extent*, Extent*);
    using ShowLayout = void (*)(Cairo*, PangoLayout*);
    using Unref = void (*)(void*);
    using Step = void (*)(Cairo*);
    using Rectangle = void (*)(Cairo*, double, double, double, double);
    using SetSource = void (*)(Cairo*, double, double, double, double);
    using MoveTo = void (*)(Cairo*, double, double);
    static const auto createLayout = GtkFunction<CreateLayout>("pango_cairo_create_layout");
    static const auto setFontDescription = GtkFunction<SetFontDescription>("pango_layout_set_font_description");
    static const auto setText = GtkFunction<SetText>("pango_layout_set_text");
    static const auto getExtents = GtkFunction<GetExtents>("pango_layout_get_extents");
    static const auto showLayout = GtkFunction<ShowLayout>("pango_cairo_show_layout");
    static const auto unref = GtkFunction<Unref>("g_object_unref");
    static const auto save = GtkFunction<Step>("cairo_save");
    static const auto restore = GtkFunction<Step>("cairo_restore");
    static const auto rectangle = GtkFunction<Rectangle>("cairo_rectangle");
    static const auto clip = GtkFunction<Step>("cairo_clip");
    static const auto setSource = GtkFunction<SetSource>("cairo_set_source_rgba");
    static const auto moveTo = GtkFunction<MoveTo>("cairo_move_to");
    static const bool found = createLayout && setFontDescription && setText && getExtents && showLayout && unref &&
                              save && restore && rectangle && clip && setSource && moveTo;

    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!found || !gc || gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer() || !font.IsOk()) return false;
    auto* cr = static_cast<Cairo*>(gc->GetNativeContext());
    if (!cr) return false;
    PangoLayout* layout = createLayout(cr);
    if (!layout) return false;
    setFontDescription(layout, font.GetNativeFontInfo()->description);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    setText(layout, utf8.data(), static_cast<int>(utf8.length()));
    font.GTKSetPangoAttrs(layout);
    // The line's box and its glyphs' ink, in Pango's units (1024 a pixel).
    Extent ink{}, logical{};
    getExtents(layout, &ink, &logical);
    const auto down = [](int units) { return static_cast<int>(std::floor(units / 1024.0)); };
    const auto up = [](int units) { return static_cast<int>(std::ceil(units / 1024.0)); };
    // Measured as wx's graphics DC measures: whole pixels, rounded up.
    const wxPoint at = CentredAt(area, wxSize(up(logical.width), up(logical.height)));
    // Where the text can leave a mark: its ink and its line's box, in whole
    // pixels. A part that meets neither is not drawn: mostly the text stands
    // wholly on one side of a bar's edge, and a clipped text is laid out and
    // rendered for nothing.
    const auto pixels = [&](const Extent& e) {
        const int left = down(e.x), top = down(e.y);
        return wxRect(at.x + left, at.y + top, up(e.x + e.width) - left, up(e.y + e.height) - top);
    };
    const wxRect marked = pixels(ink).Union(pixels(logical));
    for (const TextPart& part : parts) {
        if (part.clip.IsEmpty() || !part.clip.Intersects(marked)) continue;
        save(cr);
        rectangle(cr, part.clip.x, part.clip.y, part.clip.width, part.clip.height);
        clip(cr);
        const wxColour& c = part.colour;
        setSource(cr, c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0, c.Alpha() / 255.0);
        moveTo(cr, at.x, at.y);
        showLayout(cr, layout);
        restore(cr);
    }
    unref(layout);
    return true;
}

}  // namespace
#endif

void DrawCentredTextInParts(wxDC& dc, const wxFont& font, const wxString& text, const wxRect& area,
                            std::initializer_list<TextPart> parts) {
#ifdef __WXGTK__
    // Text with line feeds needs DrawLabel, which places the lines one by one.
    if (text.find(wxT('\n')) == wxString::npos && DrawThroughCairo(dc, font, text, area, parts)) return;
#endif
    // This path leaves the font, the background mode and the last part's colour set on the DC.
    dc.SetFont(font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (const TextPart& part : parts) {
        if (part.clip.IsEmpty()) continue;
        dc.SetClippingRegion(part.clip);
        dc.SetTextForeground(part.colour);
        dc.DrawLabel(text, area, wxALIGN_CENTER);
        // SetClippingRegion intersects with the region already set, so it is removed before the
        // next part.
        dc.DestroyClippingRegion();
    }
}

}  // namespace tovlin
