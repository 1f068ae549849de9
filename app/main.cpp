// The window program's entry point.
#include "app/tovlin_app.h"

wxIMPLEMENT_APP(tovlin::CTovlinApp);
