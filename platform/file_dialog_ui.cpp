#include "platform/file_dialog_ui.h"

#include <wx/filedlg.h>

#ifdef __WXGTK__
#include <dlfcn.h>  // dlsym
#endif

#include "platform/wx_text.h"

namespace tovlin {

namespace {

#ifdef __WXGTK__
// The name's bytes as the GTK file chooser holds them. GTK is looked up in
// the library wxWidgets has already loaded, so the build needs no GTK headers.
wxString NativeChosenPath(const wxFileDialog& dialog) {
    using GetFilename = char* (*)(void* chooser);
    using Free = void (*)(void* memory);
    static const auto getFilename =
        reinterpret_cast<GetFilename>(::dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_filename"));
    static const auto free = reinterpret_cast<Free>(::dlsym(RTLD_DEFAULT, "g_free"));
    void* chooser = dialog.GetHandle();
    if (!getFilename || !free || !chooser) return wxString();
    char* name = getFilename(chooser);
    if (!name) return wxString();
    const wxString path = PathFromBytes(name);
    free(name);
    return path;
}
#else
wxString NativeChosenPath(const wxFileDialog&) { return wxString(); }
#endif

}  // namespace

wxString GetChosenPath(const wxFileDialog& dialog) {
    wxString path = dialog.GetPath();
    if (path.empty()) path = NativeChosenPath(dialog);
    if (path.empty()) path = dialog.wxFileDialogBase::GetPath();
    return path;
}

}  // namespace tovlin
