// The window half of the dictionary: editing it in its dialog.
#include "dict/string_dict.h"

#include <wx/string.h>

#include "dict/dictionary_dlg_ui.h"

namespace tovlin {

bool CStringDict::EditInDialog(const std::string& caption, const std::string& columnTitle) {
    // The dialog works on a copy, which lives only while the dialog runs.
    CStringDict working(*this);
    CDictionaryDlg dialog(&working, wxString::FromUTF8(caption), wxString::FromUTF8(columnTitle));
    if (dialog.ShowModal() != wxID_OK || !dialog.IsModified()) return false;
    *this = working;
    return true;
}

}  // namespace tovlin
