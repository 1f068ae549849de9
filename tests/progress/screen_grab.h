#pragma once
// Reading back what a window shows on the screen.

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/window.h>

namespace tovlin::test {

/// The pixels of `window`'s client area as they are on the screen now.
inline wxImage GrabClient(wxWindow* window) {
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // Read through the window itself: under GTK 3 a wxScreenDC keeps
        // returning the picture of its first read.
        wxMemoryDC mem(bitmap);
        wxClientDC client(window);
        mem.Blit(0, 0, size.x, size.y, &client, 0, 0);
    }
    return bitmap.ConvertToImage();
}

inline wxColour PixelAt(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

/// Whether two colours are within `tolerance` in every channel.
inline bool Near(const wxColour& a, const wxColour& b, int tolerance = 0) {
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

}  // namespace tovlin::test
