// The window program's entry point.
#include "app/tovlin_app.h"

#ifdef __WINDOWS__

wxIMPLEMENT_APP(tovlin::CTovlinApp);

#else

#include <cstdlib>  // setenv
#include <string>
#include <vector>

#include "platform/wx_text.h"

wxIMPLEMENT_APP_NO_MAIN(tovlin::CTovlinApp);

int main(int argc, char** argv) {
    // The window draws nothing through OpenGL. Unless a window manager has
    // already told it which visuals suit OpenGL, GTK loads the OpenGL driver
    // at start-up to find out: on a plain X server a tenth of a second and
    // 50 MB. A GDK_GL that the user set is left as it is.
    setenv("GDK_GL", "disable", 0);
    // wx would convert the arguments through the locale and drop one that is
    // not valid there, such as a file name written in 1251 or 866; converted
    // here, every argument keeps its bytes.
    std::vector<std::wstring> args;
    for (int i = 0; i < argc; ++i) args.push_back(tovlin::PathFromBytes(argv[i]).ToStdWstring());
    std::vector<wchar_t*> pointers;
    for (auto& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    return wxEntry(argc, pointers.data());
}

#endif
