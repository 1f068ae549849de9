#pragma once
/// An off-screen drawing context that puts its picture on a target in one copy.

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>

/// Drawing context for one paint: everything drawn on it goes to a bitmap the
/// size of the target's clip box, in the target's coordinates, and the
/// destructor copies that bitmap to the same place on the target. Building a
/// whole picture off screen keeps a control that repaints many times a second
/// from flickering.
class CMemDC : public wxMemoryDC {
public:
    /// Starts drawing off screen for `target`, which must outlive this object.
    explicit CMemDC(wxDC& target);
    /// Copies the picture to the target.
    ~CMemDC() override;

    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    /// The area of the target that is drawn and copied, in its coordinates.
    const wxRect& GetBounds() const { return m_rcBounds; }

private:
    wxBitmap m_bitmap;
    wxDC* m_pTargetDC;
    wxRect m_rcBounds;
    bool m_bOffscreen = false;
};
