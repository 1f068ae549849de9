#include "app/app_locale.h"

#include <wx/translation.h>
#include <wx/uilocale.h>

namespace tovlin {

bool SetUpUiLocale() {
    const bool known = wxUILocale::UseDefault();
    auto* translations = new wxTranslations;
    // Owned by wx from here on.
    wxTranslations::Set(translations);
    // wx's catalog, "wxstd-3.2" (Debian's wx3.2-i18n); GTK finds its own.
    translations->AddStdCatalog();
    return known;
}

}  // namespace tovlin
