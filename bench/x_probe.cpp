// Times what the user waits for after a key press, from outside the program:
// the key goes in through the X server's test extension, as a keyboard's
// would, and the probe watches the screen or the file system without starting
// a process per look.
//   x_probe KEY window PREFIX   until a viewable window's title starts so
//                               (is so, when PREFIX ends in "$"), and until
//                               it shows text: prints both times
//   x_probe KEY replaced FILE   until FILE is a new file (another inode)
//   x_probe KEY answers PREFIX UNTIL
//                               pings the window whose title starts with
//                               PREFIX (_NET_WM_PING, as a window manager asks
//                               whether a window still answers) every 5 ms
//                               until a viewable window titled just UNTIL shows
//                               text (with UNTIL "-TITLE": until a window
//                               titled TITLE has come and gone; "+SECONDS":
//                               for so many seconds); prints the
//                               longest wait for an answer, when it ended and
//                               the seconds from the press to the end
// KEY "none" presses nothing.
// KEY is a key name with modifiers in front ("Return", "ctrl+s"). Prints the
// seconds from the press; exits 1 after 600 s without it.
// Built by bench/outside.sh: c++ -O2 x_probe.cpp -lX11 -ldl
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>     // dlopen: the test extension's headers are not installed
#include <sys/stat.h>  // stat

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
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

bool Viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

/// Whether the window's title starts with `prefix` (is `prefix`, when `whole`).
bool TitleMatches(Display* display, Window window, const std::string& prefix, bool whole) {
    const std::string name = NameOf(display, window);
    return whole ? name == prefix : name.rfind(prefix, 0) == 0;
}

/// A viewable window under `window` (three levels: a window manager's frame,
/// what it holds, the client) whose title starts with `prefix`, or 0.
Window ViewableWithTitle(Display* display, Window window, const std::string& prefix, int depth = 0,
                         bool whole = false) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (!Viewable(display, children[i])) continue;
        if (TitleMatches(display, children[i], prefix, whole))
            found = children[i];
        else if (depth < 2)
            found = ViewableWithTitle(display, children[i], prefix, depth + 1, whole);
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

// Pings `window` until a window titled `until` shows text; see the usage.
int Answers(Display* display, Window window, const std::string& until, Clock::time_point pressed) {
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    long sent = 0;
    Clock::time_point sentAt{};
    bool waiting = false;
    double longest = 0, longestEnd = 0;
    unsigned looks = 0;
    // "+SECONDS": for so long; "-TITLE": until a window titled TITLE has
    // come and gone again.
    const double forSeconds = !until.empty() && until.front() == '+' ? std::atof(until.c_str() + 1) : 0;
    const bool gone = !until.empty() && until.front() == '-';
    const std::string title = gone ? until.substr(1) : until;
    bool seen = false;
    while (Clock::now() - pressed < std::chrono::seconds(600)) {
        if (!waiting) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(ping);
            event.xclient.data.l[1] = ++sent;
            event.xclient.data.l[2] = static_cast<long>(window);
            XSendEvent(display, window, False, NoEventMask, &event);
            XFlush(display);
            sentAt = Clock::now();
            waiting = true;
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == sent && waiting) {
                waiting = false;
                const double wait = std::chrono::duration<double>(Clock::now() - sentAt).count();
                if (wait > longest) {
                    longest = wait;
                    longestEnd = std::chrono::duration<double>(Clock::now() - pressed).count();
                }
            }
        }
        if (forSeconds > 0 && std::chrono::duration<double>(Clock::now() - pressed).count() >= forSeconds) {
            std::printf("%.4f %.4f %.4f\n", longest, longestEnd, forSeconds);
            return 0;
        }
        if (forSeconds == 0 && ++looks % 20 == 0) {
            const Window shown = ViewableWithTitle(display, DefaultRootWindow(display), title, 0, true);
            seen = seen || shown;
            if (gone ? seen && !shown : shown && ShowsText(display, shown)) {
                const double end = std::chrono::duration<double>(Clock::now() - pressed).count();
                // A ping still unanswered counts as far as it has waited.
                if (waiting) {
                    const double wait = std::chrono::duration<double>(Clock::now() - sentAt).count();
                    if (wait > longest) longest = wait, longestEnd = end;
                }
                std::printf("%.4f %.4f %.4f\n", longest, longestEnd, end);
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(waiting ? 250 : 5000));
    }
    std::fprintf(stderr, "x_probe: nothing after 600 s\n");
    return 1;
}

int main(int argc, char** argv) {
    const bool answers = argc == 5 && std::strcmp(argv[2], "answers") == 0;
    if (!answers && (argc != 4 || (std::strcmp(argv[2], "window") != 0 && std::strcmp(argv[2], "replaced") != 0))) {
        std::fprintf(stderr,
                     "usage: x_probe KEY window PREFIX | x_probe KEY replaced FILE | x_probe KEY answers PREFIX "
                     "UNTIL\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    // A window may go between finding it and looking at it.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    const auto fakeKey = xtst ? reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (!display || !fakeKey) {
        std::fprintf(stderr, "x_probe: no display or no XTest\n");
        return 2;
    }
    std::vector<unsigned> keys;  // modifiers first, the key last
    std::string combo = argv[1];
    Window pinged = 0;
    if (answers) {
        pinged = ViewableWithTitle(display, DefaultRootWindow(display), argv[3]);
        if (!pinged) {
            std::fprintf(stderr, "x_probe: no window titled %s\n", argv[3]);
            return 1;
        }
    }
    for (std::size_t plus; (plus = combo.find('+')) != std::string::npos; combo.erase(0, plus + 1)) {
        const std::string modifier = combo.substr(0, plus);
        keys.push_back(XKeysymToKeycode(display, modifier == "ctrl"    ? XK_Control_L
                                                 : modifier == "shift" ? XK_Shift_L
                                                                       : XK_Alt_L));
    }
    if (combo != "none") keys.push_back(XKeysymToKeycode(display, XStringToKeysym(combo.c_str())));
    const bool window = std::strcmp(argv[2], "window") == 0;
    // A title that ends in "$" is matched whole.
    std::string target = argv[3];
    const bool whole = window && target.size() > 1 && target.back() == '$';
    if (whole) target.pop_back();
    const ino_t before = window ? 0 : InodeOf(target.c_str());
    if (window) XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    const Clock::time_point pressed = Clock::now();
    for (unsigned key : keys) fakeKey(display, key, True, CurrentTime);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) fakeKey(display, *key, False, CurrentTime);
    XSync(display, False);
    if (answers) return Answers(display, pinged, argv[4], pressed);

    unsigned idle = 0;
    Window shown = 0;
    Clock::duration viewable{};
    std::vector<XMapEvent> mapped;
    // Windows a window manager took into its frames: {window, frame}.
    std::vector<std::pair<Window, Window>> framed;
    const Window root = DefaultRootWindow(display);
    while (Clock::now() - pressed < std::chrono::seconds(600)) {
        if (window) {
            // A window is looked for where something was just mapped: a
            // window, or a window manager's frame and what it holds. A look
            // through every window on the screen takes the X server dozens
            // of round trips, which under a window manager busy with a new
            // window last longer than the wait they would measure: that look
            // is only the fallback, now and then.
            mapped.clear();
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == MapNotify) mapped.push_back(event.xmap);
                // A window manager maps a window inside its frame: that map
                // is told to whoever listens on the frame, which the probe
                // may only have begun to do after the map.
                if (event.type == CreateNotify && event.xcreatewindow.parent == root)
                    XSelectInput(display, event.xcreatewindow.window, SubstructureNotifyMask);
                // Taking a window from the root into a frame is told on the
                // root, always: the frame's map then needs one look.
                if (event.type == ReparentNotify && event.xreparent.event == root && event.xreparent.parent != root)
                    framed.emplace_back(event.xreparent.window, event.xreparent.parent);
            }
            ++idle;
            for (std::size_t i = 0; i < mapped.size() && !shown; ++i) {
                // The title first: a frame's parts have none, and each look
                // is a round trip. A frame on the root is looked into: at
                // the window it is known to hold, else through its parts, a
                // few dozen round trips that wait behind the window manager
                // while it dresses the new window.
                const Window at = mapped[i].window;
                if (TitleMatches(display, at, target, whole) && Viewable(display, at)) {
                    shown = at;
                } else if (mapped[i].event == root) {
                    for (const auto& [held, frame] : framed)
                        if (frame == at && TitleMatches(display, held, target, whole) && Viewable(display, held)) {
                            shown = held;
                            break;
                        }
                    if (!shown) shown = ViewableWithTitle(display, at, target, 1, whole);
                }
                if (shown) viewable = Clock::now() - pressed;
            }
            // At once, for a window that was there before the probe, and
            // every 200 turns (100 ms and more) after, for a title that
            // changed without a map.
            if (!shown && idle % 200 == 1) {
                shown = ViewableWithTitle(display, DefaultRootWindow(display), target, 0, whole);
                if (shown) viewable = Clock::now() - pressed;
            }
            // The text is looked for every 2 ms: each look copies pixels.
            if (shown && idle % 4 == 0 && ShowsText(display, shown)) {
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
    std::fprintf(stderr, "x_probe: nothing after 600 s\n");
    return 1;
}
