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
    // wait. Nor a flush of its own: the drawing goes out with the next look
    // for input, which a scan makes every few milliseconds, or with the next
    // request that waits for an answer. A flush at each of a scan's hundred
    // repaints was a system call each.
    using ProcessUpdates = void (*)(GdkWindow*, int);
    static const auto processUpdates = GtkFunction<ProcessUpdates>("gdk_window_process_updates");
    GdkWindow* drawn = window.GTKGetDrawingWindow();
    if (processUpdates && drawn && window.IsShownOnScreen()) {
        processUpdates(drawn, 1);
        return;
    }
#endif
    window.Update();
}

}  // namespace tovlin
