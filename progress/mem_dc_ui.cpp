#include "progress/mem_dc_ui.h"

#ifdef __WXGTK__
#include <wx/graphics.h>

namespace {

/// A new graphics context on what `target` draws on, with its origin, scale
/// and clip; null where the target draws through none, which leaves the
/// context not OK and the paint empty.
wxGraphicsContext* ContextOnTarget(wxDC& target) {
    wxGraphicsContext* gc = target.GetGraphicsContext();
    if (!gc || !gc->GetNativeContext()) return nullptr;
    return gc->GetRenderer()->CreateContextFromNativeContext(gc->GetNativeContext());
}

}  // namespace

// Nothing is drawn off screen, so nothing is kept to be copied.
CMemDC::CMemDC(wxDC& target) : wxGCDC(ContextOnTarget(target)) {}

CMemDC::~CMemDC() = default;
#else
CMemDC::CMemDC(wxDC& target) : wxMemoryDC(&target), m_pTargetDC(&target) {
    wxCoord x = 0, y = 0, w = 0, h = 0;
    target.GetClippingBox(&x, &y, &w, &h);
    if (w <= 0 || h <= 0) {
        const wxSize size = target.GetSize();
        x = y = 0;
        w = size.x;
        h = size.y;
    }
    m_rcBounds = wxRect(x, y, w, h);
    // A bitmap of no size cannot be selected; such a paint has nothing to show.
    if (w <= 0 || h <= 0) return;
    m_bitmap.Create(w, h, target);
    if (!m_bitmap.IsOk()) return;
    SelectObject(m_bitmap);
    SetDeviceOrigin(-x, -y);
    m_bOffscreen = true;
}

CMemDC::~CMemDC() {
    if (!m_bOffscreen) return;
    m_pTargetDC->Blit(m_rcBounds.x, m_rcBounds.y, m_rcBounds.width, m_rcBounds.height, this, m_rcBounds.x, m_rcBounds.y,
                      wxCOPY);
    SelectObject(wxNullBitmap);
}
#endif
