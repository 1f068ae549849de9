#pragma once
// Where a top-level window stands on the screen as the window system has
// placed it, frame included: under GTK asked of GDK, not of wx's own record,
// which keeps what was asked for until the window manager says otherwise.

#include <wx/gdicmn.h>
#include <wx/toplevel.h>

#include "platform/gtk_function_ui.h"

namespace tovlin::test {

inline wxRect FrameOnScreen(const wxTopLevelWindow& window) {
#ifdef __WXGTK__
    struct GdkRect {
        int x, y, width, height;
    };
    using GetWindow = void* (*)(void* widget);
    using FrameExtents = void (*)(void* gdkWindow, GdkRect* rect);
    static const auto getWindow = GtkFunction<GetWindow>("gtk_widget_get_window");
    static const auto frameExtents = GtkFunction<FrameExtents>("gdk_window_get_frame_extents");
    void* gdkWindow = getWindow && window.GetHandle() ? getWindow(window.GetHandle()) : nullptr;
    if (!gdkWindow || !frameExtents) return wxRect();
    GdkRect rect{};
    frameExtents(gdkWindow, &rect);
    return wxRect(rect.x, rect.y, rect.width, rect.height);
#else
    return window.GetScreenRect();
#endif
}

}  // namespace tovlin::test
