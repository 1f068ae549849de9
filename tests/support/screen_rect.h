#pragma once
// Where a top-level window stands on the screen as the window system has
// placed it, frame included: under GTK asked of GDK, not of wx's own record,
// which keeps what was asked for until the window manager says otherwise.

#include <ostream>

#include <wx/gdicmn.h>
#include <wx/toplevel.h>

#include "platform/gtk_function_ui.h"

/// Shows a rectangle in a test's failure as x,y w×h (found by the argument's
/// namespace, wx's global one).
inline void PrintTo(const wxRect& r, std::ostream* out) {
    *out << r.x << ',' << r.y << ' ' << r.width << 'x' << r.height;
}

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

/// Whether the window stands on screen where, and as large as, the program
/// believes: the window manager has framed it and wx has heard of the frame.
inline bool FrameSettled(const wxTopLevelWindow& window) {
    return window.IsShownOnScreen() && FrameOnScreen(window) == window.GetRect();
}

/// Makes a window not yet shown behave as the first window of its kind in a
/// run: under GTK, wx then knows nothing of the frame the window manager will
/// give it, maps it only once it has asked, and the window manager places it
/// then. Elsewhere nothing changes.
inline void ForgetFrames([[maybe_unused]] wxTopLevelWindow& window) {
#ifdef __WXGTK__
    window.m_decorSize = {};
#endif
}

}  // namespace tovlin::test
