#include "platform/window_state_ui.h"

#include <wx/window.h>

#include "platform/gtk_function_ui.h"

namespace tovlin {

bool IsMappedOnScreen(wxWindow& window) {
#ifdef __WXGTK__
    // GDK calls a top-level window withdrawn until the X server tells it the
    // window is mapped, which under a window manager the manager does.
    using ToplevelOf = GdkWindow* (*)(GdkWindow*);
    using StateOf = unsigned (*)(GdkWindow*);
    constexpr unsigned kWithdrawn = 1;  // GDK_WINDOW_STATE_WITHDRAWN
    static const auto toplevelOf = GtkFunction<ToplevelOf>("gdk_window_get_toplevel");
    static const auto stateOf = GtkFunction<StateOf>("gdk_window_get_state");
    if (GdkWindow* drawn = window.GTKGetDrawingWindow(); toplevelOf && stateOf && drawn)
        return window.IsShownOnScreen() && (stateOf(toplevelOf(drawn)) & kWithdrawn) == 0;
#endif
    return window.IsShownOnScreen();
}

void PaintInvalidNow(wxWindow& window) {
#ifdef __WXGTK__
    // The server takes one client's requests in order: the paint needs no
    // wait, only to be sent.
    using ProcessUpdates = void (*)(GdkWindow*, int);
    using DisplayOf = void* (*)(GdkWindow*);
    using Flush = void (*)(void*);
    static const auto processUpdates = GtkFunction<ProcessUpdates>("gdk_window_process_updates");
    static const auto displayOf = GtkFunction<DisplayOf>("gdk_window_get_display");
    static const auto flush = GtkFunction<Flush>("gdk_display_flush");
    GdkWindow* drawn = window.GTKGetDrawingWindow();
    if (processUpdates && displayOf && flush && drawn && window.IsShownOnScreen()) {
        processUpdates(drawn, 1);
        flush(displayOf(drawn));
        return;
    }
#endif
    window.Update();
}

}  // namespace tovlin
