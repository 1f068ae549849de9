/*
 * Finds the chosen path by asking up to three sources in turn, going on to the next only while the
 * result is empty.
 */
#include "platform/file_dialog_ui.h"

#include <wx/filedlg.h>

#include "platform/gtk_function_ui.h"
#include "platform/wx_text.h"

namespace tovlin {

namespace {

#ifdef __WXGTK__
// The name's bytes as the GTK file chooser holds them.
wxString NativeChosenPath(const wxFileDialog& dialog) {
    using GetFilename = char* (*)(void* chooser);
    using Free = void (*)(void* memory);
    static const auto getFilename = GtkFunction<GetFilename>("gtk_file_chooser_get_filename");
    static const auto free = GtkFunction<Free>("g_free");
    void* chooser = dialog.GetHandle();
    if (!getFilename || !free || !chooser) return wxString();
    char* name = getFilename(chooser);
    if (!name) return wxString();
    const wxString path = PathFromBytes(name);
    // The chooser hands over a newly allocated string that the caller owns; GLib's own g_free must
    // release it, after the conversion.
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
    // The qualified name bypasses the virtual override and reads the path stored in the base
    // class.
    if (path.empty()) path = dialog.wxFileDialogBase::GetPath();
    return path;
}

}  // namespace tovlin
