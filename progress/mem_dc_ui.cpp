/*
 * Redirects one paint into a bitmap that the destructor copies to the target; without a usable
 * bitmap, m_bOffscreen stays false and nothing is copied.
 */
#include "progress/mem_dc_ui.h"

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
    // With a clip box at (30, 20), a point drawn at (30, 20) lands on bitmap pixel (0, 0).
    SetDeviceOrigin(-x, -y);
    m_bOffscreen = true;
}

CMemDC::~CMemDC() {
    if (!m_bOffscreen) return;
    m_pTargetDC->Blit(m_rcBounds.x, m_rcBounds.y, m_rcBounds.width, m_rcBounds.height, this, m_rcBounds.x, m_rcBounds.y,
                      wxCOPY);
    SelectObject(wxNullBitmap);
}
