#pragma once
/// Command ids that the document handles besides wxWidgets' standard ones
/// (wxID_OPEN).

namespace tovlin {

/// File > "Словарь видов документов...": the dictionary editor.
inline constexpr int ID_DICTIONARY = 131;

}  // namespace tovlin
