#pragma once
/// The program's own pictures, embedded in the executable.

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>

namespace tovlin {

/// Toolbar images, 16 x 15 pixels each at 96 DPI.
enum class ToolbarImage { Open, Save, Dictionary };

/// The size of a toolbar image at 96 DPI.
inline constexpr int kToolbarImageWidth = 16;
inline constexpr int kToolbarImageHeight = 15;

/// One image of the toolbar strip, also at twice its size for screens of
/// 192 DPI and more.
wxBitmapBundle GetToolbarImage(ToolbarImage image);
/// The application icon in 16, 32 and 48 pixels, for the main window.
wxIconBundle GetAppIcons();
/// The application icon of `size` pixels (16, 32 or 48).
wxBitmap GetAppIconBitmap(int size);

}  // namespace tovlin
