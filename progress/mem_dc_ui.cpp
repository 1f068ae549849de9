#include "progress/mem_dc_ui.h"

#ifdef __WXGTK__
#include <wx/graphics.h>
#endif

namespace {

/// The target's clip box, or the whole target where it clips nothing.
wxRect ClipBoxOf(wxDC& target) {
    wxCoord x = 0, y = 0, w = 0, h = 0;
    target.GetClippingBox(&x, &y, &w, &h);
    if (w > 0 && h > 0) return wxRect(x, y, w, h);
    return wxRect(wxPoint(0, 0), target.GetSize());
}

#ifdef __WXGTK__
/// A new graphics context on what `target` draws on, with its origin, scale
/// and clip; null where the target draws through none.
wxGraphicsContext* ContextOnTarget(wxDC& target) {
    wxGraphicsContext* gc = target.GetGraphicsContext();
    if (!gc || !gc->GetNativeContext()) return nullptr;
    return gc->GetRenderer()->CreateContextFromNativeContext(gc->GetNativeContext());
}
#endif

}  // namespace

#ifdef __WXGTK__
CMemDC::CMemDC(wxDC& target) : wxGCDC(ContextOnTarget(target)), m_pTargetDC(&target), m_rcBounds(ClipBoxOf(target)) {}

CMemDC::~CMemDC() = default;
#else
CMemDC::CMemDC(wxDC& target) : wxMemoryDC(&target), m_pTargetDC(&target), m_rcBounds(ClipBoxOf(target)) {
    const wxRect& r = m_rcBounds;
    // A bitmap of no size cannot be selected; such a paint has nothing to show.
    if (r.IsEmpty()) return;
    m_bitmap.Create(r.width, r.height, target);
    if (!m_bitmap.IsOk()) return;
    SelectObject(m_bitmap);
    SetDeviceOrigin(-r.x, -r.y);
    m_bOffscreen = true;
}

CMemDC::~CMemDC() {
    if (!m_bOffscreen) return;
    m_pTargetDC->Blit(m_rcBounds.x, m_rcBounds.y, m_rcBounds.width, m_rcBounds.height, this, m_rcBounds.x, m_rcBounds.y,
                      wxCOPY);
    SelectObject(wxNullBitmap);
}
#endif
