#include "platform/window_group_ui.h"

#include <wx/window.h>

#ifdef __WXGTK__
#include <dlfcn.h>  // dlsym
#endif

namespace tovlin {

#ifdef __WXGTK__
// wxWidgets wraps no window groups. The GTK calls are looked up in the GTK
// library that wxWidgets has already loaded: the build needs no GTK headers
// of its own.
void PutInOwnWindowGroup(wxWindow* window) {
    using GroupNew = void* (*)();
    using GroupAdd = void (*)(void* group, void* window);
    using Unref = void (*)(void* object);
    static const auto groupNew = reinterpret_cast<GroupNew>(::dlsym(RTLD_DEFAULT, "gtk_window_group_new"));
    static const auto groupAdd = reinterpret_cast<GroupAdd>(::dlsym(RTLD_DEFAULT, "gtk_window_group_add_window"));
    static const auto unref = reinterpret_cast<Unref>(::dlsym(RTLD_DEFAULT, "g_object_unref"));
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
