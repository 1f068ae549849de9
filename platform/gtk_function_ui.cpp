/*
 * Searches the process's global symbol scope, so no library handle is kept.
 */
#include "platform/gtk_function_ui.h"

#ifdef __WXGTK__

#include <dlfcn.h>  // dlsym

namespace tovlin {

void* FindGtkSymbol(const char* name) { return ::dlsym(RTLD_DEFAULT, name); }

}  // namespace tovlin

#endif
