// Times what the user waits for after a key press, from outside the program:
// the key goes in through the X server's test extension, as a keyboard's
// would, and the probe watches the screen or the file system without starting
// a process per look.
//   x_probe KEY window PREFIX   until a viewable window's title starts so,
//                               and until it shows text: prints both times
//   x_probe KEY replaced FILE   until FILE is a new file (another inode)
// KEY is a key name with modifiers in front ("Return", "ctrl+s"). Prints the
// seconds from the press; exits 1 after 30 s without it.
// Built by bench/outside.sh: c++ -O2 x_probe.cpp -lX11 -ldl
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>     // dlopen: the test extension's headers are not installed
#include <sys/stat.h>  // stat

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using FakeKey = int (*)(Display*, unsigned, int, unsigned long);

std::string NameOf(Display* display, Window window) {
    static const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, rest;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &rest, &data) ==
            Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return name;
}

/// A viewable window under `window` (three levels: a window manager's frame,
/// what it holds, the client) whose title starts with `prefix`, or 0.
Window ViewableWithTitle(Display* display, Window window, const std::string& prefix, int depth = 0) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        if (NameOf(display, children[i]).rfind(prefix, 0) == 0)
            found = children[i];
        else if (depth < 2)
            found = ViewableWithTitle(display, children[i], prefix, depth + 1);
    }
    if (children) XFree(children);
    return found;
}

/// Whether the window shows drawn text: a white and a near-black pixel in its
/// upper part (a window just mapped holds one colour, or none).
bool ShowsText(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    const int height = std::min(attributes.height, 120);
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, height, AllPlanes, ZPixmap);
    if (!image) return false;
    bool white = false, dark = false;
    for (int y = 0; y < height && !(white && dark); ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            white = white || pixel == 0xFFFFFF;
            dark = dark || ((pixel >> 16) < 0x50 && ((pixel >> 8) & 0xFF) < 0x50 && (pixel & 0xFF) < 0x50);
        }
    XDestroyImage(image);
    return white && dark;
}

ino_t InodeOf(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 ? st.st_ino : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[2], "window") != 0 && std::strcmp(argv[2], "replaced") != 0)) {
        std::fprintf(stderr, "usage: x_probe KEY window PREFIX | x_probe KEY replaced FILE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    const auto fakeKey = xtst ? reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (!display || !fakeKey) {
        std::fprintf(stderr, "x_probe: no display or no XTest\n");
        return 2;
    }
    std::vector<unsigned> keys;  // modifiers first, the key last
    std::string combo = argv[1];
    for (std::size_t plus; (plus = combo.find('+')) != std::string::npos; combo.erase(0, plus + 1)) {
        const std::string modifier = combo.substr(0, plus);
        keys.push_back(XKeysymToKeycode(display, modifier == "ctrl"    ? XK_Control_L
                                                 : modifier == "shift" ? XK_Shift_L
                                                                       : XK_Alt_L));
    }
    keys.push_back(XKeysymToKeycode(display, XStringToKeysym(combo.c_str())));
    const bool window = std::strcmp(argv[2], "window") == 0;
    const std::string target = argv[3];
    const ino_t before = window ? 0 : InodeOf(target.c_str());
    if (window) XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    const Clock::time_point pressed = Clock::now();
    for (unsigned key : keys) fakeKey(display, key, True, CurrentTime);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) fakeKey(display, *key, False, CurrentTime);
    XSync(display, False);

    unsigned idle = 0;
    Window shown = 0;
    Clock::duration viewable{};
    while (Clock::now() - pressed < std::chrono::seconds(30)) {
        if (window) {
            // Looked for when something was mapped on the root, else every
            // few milliseconds: each look costs the X server some work.
            bool mapped = false;
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                mapped = mapped || event.type == MapNotify;
            }
            if (!shown && (mapped || ++idle % 8 == 0)) {
                shown = ViewableWithTitle(display, DefaultRootWindow(display), target);
                if (shown) viewable = Clock::now() - pressed;
            }
            if (shown && ShowsText(display, shown)) {
                std::printf("%.4f %.4f\n", std::chrono::duration<double>(viewable).count(),
                            std::chrono::duration<double>(Clock::now() - pressed).count());
                return 0;
            }
        } else {
            const ino_t now = InodeOf(target.c_str());
            if (now != 0 && now != before) {
                std::printf("%.4f\n", std::chrono::duration<double>(Clock::now() - pressed).count());
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::fprintf(stderr, "x_probe: nothing after 30 s\n");
    return 1;
}
