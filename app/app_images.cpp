#include "app/app_images.h"

#include <cstddef>

#include <wx/image.h>
#include <wx/mstream.h>

namespace tovlin {

namespace {

#include "app/app_images_data.inc"  // toolbar_png, tovlin_16_png, ... generated from res/*.png

constexpr int kToolWidth = 16;
constexpr int kToolHeight = 15;

wxBitmap FromPng(const unsigned char* data, std::size_t size) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(data, size);
    return wxBitmap(wxImage(stream, wxBITMAP_TYPE_PNG));
}

}  // namespace

wxBitmap GetToolbarImage(ToolbarImage image) {
    const wxBitmap strip = FromPng(toolbar_png, sizeof toolbar_png);
    return strip.GetSubBitmap(wxRect(static_cast<int>(image) * kToolWidth, 0, kToolWidth, kToolHeight));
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
