#pragma once
/// An off-screen drawing context that puts its picture on a target in one copy.

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>
#ifdef __WXGTK__
#include <wx/dcgraph.h>

/// GTK 3 paints every window off screen and puts the picture on the screen
/// in one copy: what a paint context draws on is already that picture.
using CMemDCBase = wxGCDC;
#else
using CMemDCBase = wxMemoryDC;
#endif

/// Drawing context for one paint: everything drawn on it goes to a bitmap the
/// size of the target's clip box, in the target's coordinates, and the
/// destructor copies that bitmap to the same place on the target. Building a
/// whole picture off screen keeps a control that repaints many times a second
/// from flickering. Where the window system paints off screen itself (GTK),
/// the drawing goes straight to the target, as it does for a printer: a
/// second picture would cost a bitmap and a copy at every paint and show
/// nothing new.
class CMemDC : public CMemDCBase {
public:
    /// Starts drawing for `target`, which must outlive this object.
    explicit CMemDC(wxDC& target);
    /// Copies the picture drawn off screen to the target.
    ~CMemDC() override;

    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

#ifndef __WXGTK__
private:
    wxBitmap m_bitmap;
    wxDC* m_pTargetDC;
    wxRect m_rcBounds;
    bool m_bOffscreen = false;
#endif
};
