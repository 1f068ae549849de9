#pragma once
/// The program's own pictures, embedded in the executable.

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

namespace tovlin {

/// Toolbar images, 16 x 15 pixels each.
enum class ToolbarImage { Open, Save, Dictionary };

/// One image of the toolbar strip.
wxBitmap GetToolbarImage(ToolbarImage image);
/// The application icon in 16, 32 and 48 pixels, for the main window.
wxIconBundle GetAppIcons();
/// The application icon of `size` pixels (16, 32 or 48).
wxBitmap GetAppIconBitmap(int size);

}  // namespace tovlin
