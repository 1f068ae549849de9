#pragma once
/// Push buttons that show the program's own label whatever the language.

#include <wx/button.h>

namespace tovlin {

/// A push button with `label` exactly as given and the id `id`. Given a stock
/// id (OK, Cancel) and the label that the user's language gives that id, GTK
/// puts in a stock button of its own wording ("Отменить" for "Отмена"); the
/// button is made without an id and given `id` afterwards, so that its dialog
/// still treats it as OK or Cancel (Enter, Escape, the close box).
wxButton* NewPlainButton(wxWindow* parent, wxWindowID id, const wxString& label);

}  // namespace tovlin
