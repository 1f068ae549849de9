#include "app/app_images.h"

#include <cstddef>

#include <wx/image.h>
#include <wx/mstream.h>

namespace tovlin {

namespace {

#include "app/app_images_data.inc"  // toolbar_png, tovlin_16_png, ... generated from res/*.png

constexpr int kToolWidth = kToolbarImageWidth;
constexpr int kToolHeight = kToolbarImageHeight;

wxBitmap FromPng(const unsigned char* data, std::size_t size) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(data, size);
    return wxBitmap(wxImage(stream, wxBITMAP_TYPE_PNG));
}

}  // namespace

wxBitmapBundle GetToolbarImage(ToolbarImage image) {
    const wxBitmap strip = FromPng(toolbar_png, sizeof toolbar_png);
    const wxImage one =
        strip.GetSubBitmap(wxRect(static_cast<int>(image) * kToolWidth, 0, kToolWidth, kToolHeight)).ConvertToImage();
    // The art is drawn pixel by pixel: at twice the size each pixel becomes
    // four, which keeps the edges sharp where smooth scaling would blur them.
    const wxImage two = one.Scale(2 * kToolWidth, 2 * kToolHeight, wxIMAGE_QUALITY_NEAREST);
    return wxBitmapBundle::FromBitmaps(wxBitmap(one), wxBitmap(two));
}

wxBitmap GetAppIconBitmap(int size) {
    switch (size) {
        case 16: return FromPng(tovlin_16_png, sizeof tovlin_16_png);
        case 48: return FromPng(tovlin_48_png, sizeof tovlin_48_png);
        default: return FromPng(tovlin_32_png, sizeof tovlin_32_png);
    }
}

wxIconBundle GetAppIcons() {
    wxIconBundle icons;
    for (int size : {16, 32, 48}) {
        wxIcon icon;
        icon.CopyFromBitmap(GetAppIconBitmap(size));
        icons.AddIcon(icon);
    }
    return icons;
}

}  // namespace tovlin
