// x_window: the X side of the focus tests, two roles of one small X client.
//
//   x_window window INSTANCE CLASS [ARGUMENT...]
//       a program's window (the arguments only stand in its command line): WM_CLASS INSTANCE and CLASS, _NET_WM_PID this
//       process (started with whatever argv[0] the test gives it, such as a
//       Wine-style Z:\games\game.exe), WM_CLIENT_MACHINE this host (or
//       $X_WINDOW_MACHINE, a client of another machine), with a
//       child window inside it, and inside a frame as a reparenting window
//       manager puts it. Prints "WINDOW CHILD FRAME" (decimal ids) once all
//       are mapped, then lives until its standard input ends.
//   x_window wm [none]
//       the window manager's part: unless "none", sets the root's
//       _NET_ACTIVE_WINDOW to None, as a window manager does at its start;
//       then prints "ready" and takes commands on standard input, one a line,
//       answering each with "ok MICROSECONDS" (CLOCK_MONOTONIC just before
//       the change was sent to the server):
//         active WINDOW       _NET_ACTIVE_WINDOW and the input focus to it
//         property WINDOW     _NET_ACTIVE_WINDOW only (0 for None)
//         focus WINDOW|none|pointerroot
//                             the input focus only
//         unset               deletes _NET_ACTIVE_WINDOW
//
// Nothing of hatkeys is in here: it speaks to the X server through libxcb as
// any client does, with DISPLAY and XAUTHORITY from its environment.
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

xcb_connection_t* c = nullptr;
xcb_window_t root = 0;

int64_t now_us() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}

// Waits for the server to have done everything sent so far.
void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

void fail(const char* what) {
    std::fprintf(stderr, "x_window: %s\n", what);
    std::exit(1);
}

int window(const std::string& instance, const std::string& klass) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t frame = xcb_generate_id(c), w = xcb_generate_id(c), child = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, root, 10, 10, 220, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, frame, 10, 10, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, child, w, 5, 5, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    std::string cls = instance + '\0' + klass + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(cls.size()), cls.data());
    uint32_t pid = static_cast<uint32_t>(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    if (const char* other = std::getenv("X_WINDOW_MACHINE")) std::snprintf(host, sizeof host, "%s", other);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(std::strlen(host)), host);
    xcb_map_window(c, child);
    xcb_map_window(c, w);
    xcb_map_window(c, frame);
    sync();
    std::cout << w << " " << child << " " << frame << std::endl;
    // Until the test is done with it.
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

int wm(bool none) {
    xcb_atom_t active = atom("_NET_ACTIVE_WINDOW");
    auto set_active = [&](xcb_window_t w) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, active, XCB_ATOM_WINDOW, 32, 1, &w);
    };
    if (!none) set_active(XCB_WINDOW_NONE);
    sync();
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string op, arg;
        words >> op >> arg;
        xcb_window_t w = static_cast<xcb_window_t>(std::strtoul(arg.c_str(), nullptr, 10));
        if (arg == "none") w = XCB_NONE;
        if (arg == "pointerroot") w = XCB_INPUT_FOCUS_POINTER_ROOT;
        int64_t t = now_us();
        if (op == "active") {
            // The order of a window manager: the focus, then the property.
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
            set_active(w);
        } else if (op == "property") {
            set_active(w);
        } else if (op == "focus") {
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
        } else if (op == "unset") {
            xcb_delete_property(c, root, active);
        } else {
            std::cout << "bad command " << line << std::endl;
            continue;
        }
        xcb_flush(c);
        sync();
        std::cout << "ok " << t << std::endl;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string role = argc > 1 ? argv[1] : "";
    if (!(role == "window" && argc >= 4) && !(role == "wm" && argc <= 3))
        fail("usage: x_window window INSTANCE CLASS [ARGUMENT...] | x_window wm [none]");
    int screen_no = 0;
    c = xcb_connect(nullptr, &screen_no);
    if (xcb_connection_has_error(c)) fail("cannot connect to the X server");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_no; ++i) xcb_screen_next(&screens);
    root = screens.data->root;
    if (role == "window") return window(argv[2], argv[3]);
    return wm(argc == 3 && std::string(argv[2]) == "none");
}
