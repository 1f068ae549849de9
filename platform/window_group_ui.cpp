/*
 * Looks up the GTK window group functions at run time and moves a window into a fresh group;
 * without GTK the function is empty.
 */
#include "platform/window_group_ui.h"

#include <wx/window.h>

#include "platform/gtk_function_ui.h"

namespace tovlin {

#ifdef __WXGTK__
// wxWidgets wraps no window groups.
void PutInOwnWindowGroup(wxWindow* window) {
    using GroupNew = void* (*)();
    using GroupAdd = void (*)(void* group, void* window);
    using Unref = void (*)(void* object);
    static const auto groupNew = GtkFunction<GroupNew>("gtk_window_group_new");
    static const auto groupAdd = GtkFunction<GroupAdd>("gtk_window_group_add_window");
    static const auto unref = GtkFunction<Unref>("g_object_unref");
    // This check comes before the group is created, so an early return leaves nothing to release.
    // The window needs its native handle by now.
    if (!groupNew || !groupAdd || !unref || !window || !window->GetHandle()) return;
    void* group = groupNew();
    groupAdd(group, window->GetHandle());
    // The window holds the group from now on.
    unref(group);
}
#else
void PutInOwnWindowGroup(wxWindow*) {}
#endif

}  // namespace tovlin
