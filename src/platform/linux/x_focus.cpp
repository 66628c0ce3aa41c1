#include "x_focus.h"

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform_extras.h"
#include "x_names.h"

namespace linux_x {

namespace {

xcb_connection_t* connection = nullptr;
xcb_window_t root = 0;
xcb_atom_t net_active_window = XCB_ATOM_NONE;
xcb_atom_t net_wm_pid = XCB_ATOM_NONE;
focus_info focus_now;  // what the events read so far say
xcb_window_t focus_top = XCB_WINDOW_NONE;  // the top-level window that has the focus
// Whether a window manager has named the active window since the start: one
// that starts after hatkeys (a login that starts its services first) is
// followed once it does; until then the focus is no program's.
bool window_manager_seen = false;

// Replies are freed with free().
struct free_reply {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using reply = std::unique_ptr<T, free_reply>;

reply<xcb_get_property_reply_t> property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type, uint32_t words) {
    xcb_generic_error_t* error = nullptr;
    reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, w, name, type, 0, words), &error));
    std::free(error);
    return r;
}

std::string text_of(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 8) return "";
    return std::string(static_cast<const char*>(xcb_get_property_value(r)),
                       static_cast<size_t>(xcb_get_property_value_length(r)));
}

// The one 32-bit value of a property, or `otherwise` when it has none.
uint32_t word_of(const xcb_get_property_reply_t* r, uint32_t otherwise) {
    if (!r || r->format != 32 || xcb_get_property_value_length(r) < 4) return otherwise;
    return *static_cast<const uint32_t*>(xcb_get_property_value(r));
}

std::string file_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string link_target(const std::string& path) {
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
}

// Whether WM_CLIENT_MACHINE names this machine: its name, with or without
// the domain on either side ("sim" and "sim.home.arpa").
bool is_this_host(const std::string& machine) {
    char name[256] = {0};
    if (gethostname(name, sizeof name - 1) != 0) return false;
    std::string host = name;
    auto short_name = [](const std::string& n) { return n.substr(0, n.find('.')); };
    return machine == host || short_name(machine) == short_name(host);
}

// The names of window w's program: none when it has neither WM_CLASS nor a
// process of this machine.
focus_info names_of(xcb_window_t w) {
    xcb_get_property_cookie_t cls = xcb_get_property(connection, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    xcb_get_property_cookie_t pid = xcb_get_property(connection, 0, w, net_wm_pid, XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_cookie_t machine =
        xcb_get_property(connection, 0, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 0, 64);
    xcb_generic_error_t* e[3] = {nullptr, nullptr, nullptr};
    reply<xcb_get_property_reply_t> cls_r(xcb_get_property_reply(connection, cls, &e[0]));
    reply<xcb_get_property_reply_t> pid_r(xcb_get_property_reply(connection, pid, &e[1]));
    reply<xcb_get_property_reply_t> machine_r(xcb_get_property_reply(connection, machine, &e[2]));
    for (xcb_generic_error_t* error : e) std::free(error);

    focus_info out;
    std::string cls_text = text_of(cls_r.get());
    wm_class_names wm = read_wm_class(cls_text.data(), cls_text.size());
    // A process id means this machine's process only: a client on another
    // host (ssh -X) names its host in WM_CLIENT_MACHINE.
    std::string file;
    uint32_t process = word_of(pid_r.get(), 0);
    std::string machine_name = text_of(machine_r.get());
    if (process && (machine_name.empty() || is_this_host(machine_name))) {
        std::string proc = "/proc/" + std::to_string(process);
        file = program_file_name(link_target(proc + "/exe"), file_text(proc + "/cmdline"));
    }
    for (const std::string& name : {wm.instance, wm.klass, file}) {
        bool repeated = false;
        for (const std::string& had : out.names) repeated |= had == name;
        if (!name.empty() && !repeated) out.names.push_back(name);
    }
    out.shown = !file.empty() ? file : !wm.instance.empty() ? wm.instance : wm.klass;
    out.known = !out.names.empty();
    return out;
}

// Window w and its ancestors up to the root, the root left out.
std::vector<uint32_t> line_of(xcb_window_t w) {
    std::vector<uint32_t> line;
    // (a bound, for a tree that changes while it is walked)
    for (int depth = 0; depth < 64 && w != XCB_WINDOW_NONE && w != root; ++depth) {
        line.push_back(w);
        xcb_generic_error_t* error = nullptr;
        reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, w), &error));
        std::free(error);
        if (!tree) break;
        w = tree->parent;
    }
    return line;
}

// The root hears of the focus going to or from None or PointerRoot, but not
// of a move from one top-level window to another (say a program that takes
// the focus itself): the top-level window that has the focus tells of its
// leaving.
void follow_focus_top(xcb_window_t top) {
    if (top == focus_top) return;
    uint32_t none = 0, focus_change = XCB_EVENT_MASK_FOCUS_CHANGE;
    // (a window that has gone answers with an error event, which is dropped)
    if (focus_top != XCB_WINDOW_NONE) xcb_change_window_attributes(connection, focus_top, XCB_CW_EVENT_MASK, &none);
    if (top != XCB_WINDOW_NONE) xcb_change_window_attributes(connection, top, XCB_CW_EVENT_MASK, &focus_change);
    focus_top = top;
}

// Reads who has the focus now.
focus_info read_focus() {
    xcb_get_input_focus_cookie_t focus_cookie = xcb_get_input_focus(connection);
    reply<xcb_get_property_reply_t> active_r = property(root, net_active_window, XCB_ATOM_WINDOW, 1);
    xcb_generic_error_t* error = nullptr;
    reply<xcb_get_input_focus_reply_t> focus_r(xcb_get_input_focus_reply(connection, focus_cookie, &error));
    std::free(error);
    uint32_t active = word_of(active_r.get(), no_window);
    uint32_t focus = focus_r ? focus_r->focus : no_window;
    std::vector<uint32_t> focus_line = line_of(focus);
    follow_focus_top(focus_line.empty() ? static_cast<xcb_window_t>(XCB_WINDOW_NONE) : focus_line.back());
    switch (whose_focus(active, focus, focus_line, line_of(active))) {
        case focus_owner::active_window:
            return names_of(active);
        case focus_owner::focus_window:
            // The nearest window of the line that names a program: the
            // focus may be on a part of a program's window.
            for (uint32_t w : focus_line) {
                focus_info names = names_of(w);
                if (names.known) return names;
            }
            return focus_info();
        case focus_owner::unknown:
            break;
    }
    return focus_info();
}

void stop() {
    xcb_disconnect(connection);
    connection = nullptr;
    focus_top = XCB_WINDOW_NONE;
    focus_now = focus_info();
}

bool same(const focus_info& a, const focus_info& b) {
    return a.known == b.known && a.shown == b.shown && a.names == b.names;
}

// Connects to DISPLAY. libxcb writes the server's reason for a refusal
// ("Authorization required, ...") to standard error itself: it is taken
// from there into `refusal`, to be told within the program's own message.
xcb_connection_t* connect_display(int& screen_no, std::string& refusal) {
    int pipe_fds[2];
    int saved = -1;
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        std::fflush(stderr);
        saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (saved >= 0) dup2(pipe_fds[1], 2);
        close(pipe_fds[1]);
    } else {
        pipe_fds[0] = -1;
    }
    xcb_connection_t* c = xcb_connect(nullptr, &screen_no);
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    if (pipe_fds[0] >= 0) {
        char text[512];
        ssize_t n = read(pipe_fds[0], text, sizeof text);
        if (n > 0) refusal.assign(text, static_cast<size_t>(n));
        while (!refusal.empty() && (refusal.back() == '\n' || refusal.back() == ' ')) refusal.pop_back();
        close(pipe_fds[0]);
    }
    return c;
}

xcb_atom_t atom(const char* name) {
    xcb_intern_atom_cookie_t c = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(connection, c, nullptr));
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Takes the events that have come (from the socket, or only those read
// already): true when one of them can mean another focus. Those are the
// root's active window changing, and the input focus going to or coming
// from None or PointerRoot, which the root hears of.
bool take_events(bool from_socket) {
    bool look = false;
    while (xcb_generic_event_t* ev = from_socket ? xcb_poll_for_event(connection)
                                                 : xcb_poll_for_queued_event(connection)) {
        uint8_t type = ev->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            look |= reinterpret_cast<xcb_property_notify_event_t*>(ev)->atom == net_active_window;
        } else if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) {
            look = true;
        }
        std::free(ev);
    }
    return look;
}

}  // namespace

int focus_fd() { return connection ? xcb_get_file_descriptor(connection) : -1; }

bool focus_news() {
    if (!connection) return false;
    bool changed = false;
    bool look = take_events(true);
    if (look && !window_manager_seen) {
        reply<xcb_get_property_reply_t> active = property(root, net_active_window, XCB_ATOM_WINDOW, 1);
        window_manager_seen = active && active->type != XCB_ATOM_NONE;
        look = window_manager_seen;
    }
    while (look && !xcb_connection_has_error(connection)) {
        focus_info now = read_focus();
        changed |= !same(now, focus_now);
        focus_now = now;
        // The replies may have brought events with them: the wait that
        // follows sees only the descriptor, so they are looked at now.
        look = take_events(false);
    }
    if (xcb_connection_has_error(connection)) {
        // The X server went (the session ended): nothing more to follow.
        changed |= focus_now.known;
        stop();
    }
    return changed;
}

}  // namespace linux_x

using namespace linux_x;

std::string start_focus_watch() {
    if (connection) return "";
    const std::string cannot_tell = ", so which program has the keyboard focus cannot be told";
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "DISPLAY is not set (no X session, or a Wayland one without XWayland)" + cannot_tell;
    // A request written to an X server that has just gone would end the
    // program with SIGPIPE, its keys and its messages with it: ignored, the
    // write fails, the connection reports its error, and the focus is
    // unknown from then on.
    std::signal(SIGPIPE, SIG_IGN);
    int screen_no = 0;
    std::string refusal;
    connection = connect_display(screen_no, refusal);
    if (int error = xcb_connection_has_error(connection)) {
        stop();
        if (error == XCB_CONN_CLOSED_PARSE_ERR || error == XCB_CONN_CLOSED_INVALID_SCREEN)
            return "DISPLAY " + std::string(display) + " names no X display" + cannot_tell;
        // The cookie of the session's X server comes from XAUTHORITY (or
        // ~/.Xauthority), which a program started outside the session lacks.
        if (!refusal.empty())
            return "The X display " + std::string(display) + " refused the connection (" + refusal +
                   "; XAUTHORITY names the file with the session's cookie)" + cannot_tell;
        return "Cannot connect to the X display " + std::string(display) + " (no X server there)" + cannot_tell;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen_no && screens.rem; ++i) xcb_screen_next(&screens);
    root = screens.data->root;
    net_active_window = atom("_NET_ACTIVE_WINDOW");
    net_wm_pid = atom("_NET_WM_PID");
    // Asked before the property is read, so that no change falls between.
    uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    reply<xcb_get_property_reply_t> active = property(root, net_active_window, XCB_ATOM_WINDOW, 1);
    window_manager_seen = active && active->type != XCB_ATOM_NONE;
    if (!window_manager_seen) {
        // Still connected: the root tells when a window manager sets the
        // property.
        return "The X display " + std::string(display) +
               " has no window manager that names the active window (_NET_ACTIVE_WINDOW)" + cannot_tell +
               " until one starts";
    }
    focus_now = read_focus();
    while (take_events(false)) focus_now = read_focus();
    return "";
}

const focus_info& current_focus() { return focus_now; }

// The record is the events': asking costs nothing.
bool focus_check_may_wait() { return false; }
