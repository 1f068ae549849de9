#pragma once
// Changing the document's dictionary as the dictionary command does: on a
// copy, taken over as a whole.

#include "dict/string_dict.h"
#include "scan/tovlin_doc_ui.h"

namespace tovlin::test {

/// Edits a copy of the document's dictionary with `edit` and hands it back,
/// which marks it changed.
template <class Edit>
void ChangeDictionary(CTovlinDoc& doc, Edit&& edit) {
    CStringDict dict = doc.GetDictionary();
    edit(dict);
    doc.SetDictionary(std::move(dict));
}

}  // namespace tovlin::test
