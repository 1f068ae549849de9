#pragma once
/// Command ids of the main window. Commands that wxWidgets has a standard id
/// for use it (wxID_OPEN, wxID_SAVE, wxID_SAVEAS, wxID_NEW, wxID_ABOUT,
/// wxID_HELP, wxID_HELP_CONTENTS, wxID_HELP_CONTEXT, wxID_UNDO, wxID_CUT,
/// wxID_COPY, wxID_PASTE); the rest are named here, and the document's own in
/// scan/doc_command_ids.h.

#include <wx/defs.h>

#include "scan/doc_command_ids.h"  // ID_DICTIONARY

namespace tovlin {

/// "Благодарности" on the menu bar: the thanks page of the help book.
inline constexpr int ID_THANKS = 139;

// Menu ids must stay below 0x7FFF, so the framework commands that wxWidgets
// has no standard id for get ids of our own above wxID_HIGHEST.

/// File > "Выход". (Not wxID_EXIT: GTK gives that stock id the accelerator
/// Ctrl+Q, which this program does not have.)
inline constexpr int ID_APP_EXIT = wxID_HIGHEST + 1;
/// The help book at its default page, as Help > "Справка" opens it.
inline constexpr int ID_DEFAULT_HELP = wxID_HIGHEST + 2;
/// F6 and Shift+F6: the window has one pane, so they do nothing.
inline constexpr int ID_NEXT_PANE = wxID_HIGHEST + 3;
inline constexpr int ID_PREV_PANE = wxID_HIGHEST + 4;
/// View > "Панель инструментов" and View > "Строка состояния".
inline constexpr int ID_VIEW_TOOLBAR = wxID_HIGHEST + 5;
inline constexpr int ID_VIEW_STATUS_BAR = wxID_HIGHEST + 6;

}  // namespace tovlin
