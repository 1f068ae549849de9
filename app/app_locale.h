#pragma once
/// The user's language for the texts that wxWidgets and GTK show themselves.

namespace tovlin {

/// Takes the user's locale (wx's UI locale) and loads wx's own translations,
/// so that stock buttons, file dialogs and the help window speak the user's
/// language. The program's own texts are fixed; domain text (code page 1251
/// bytes) and file names are converted on purpose and do not follow the
/// locale. Returns false when the system does not know the user's locale.
bool SetUpUiLocale();

}  // namespace tovlin
