// The pure part of following the X focus: what a window's properties and
// its process's /proc files say of the program, and which window's program
// has the keyboard focus. Tested without an X server.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace linux_x {

// WM_CLASS: two strings, each ended by a NUL, the instance then the class.
// A value cut short (no last NUL, or one string only) gives what it holds.
struct wm_class_names {
    std::string instance;  // "game.exe", "Navigator"
    std::string klass;     // "steam_app_223750", "firefox"
};
wm_class_names read_wm_class(const char* value, size_t size);

// The program's file name, from the target of /proc/PID/exe (empty where it
// cannot be read) and /proc/PID/cmdline (the arguments, each ended by a
// NUL). A Wine process runs the Wine loader: its name is the .exe of its
// command line, after the last \ or /, whether Wine has put the Windows
// path in the place of the first argument (Z:\games\game.exe) or the loader
// shows it as its argument. Empty when neither says anything.
std::string program_file_name(const std::string& exe_target, const std::string& cmdline);

// X's names for "no window" and for a focus that follows the pointer.
const uint32_t no_window = 0;
const uint32_t pointer_root = 1;

// Whose program the keyboard focus belongs to.
enum class focus_owner {
    unknown,        // no focus (None, PointerRoot, the root): a Wayland
                    // window has it, or nothing can be told
    active_window,  // the window manager's active window: the focus is on it,
                    // inside it, or on its frame
    focus_window,   // a window outside the active one: its own program
};

// `active`: the root's _NET_ACTIVE_WINDOW (no_window when it reads None);
// `focus`: the input focus; `focus_line` and `active_line`: each window
// with its ancestors up to the root, the root left out.
focus_owner whose_focus(uint32_t active, uint32_t focus, const std::vector<uint32_t>& focus_line,
                        const std::vector<uint32_t>& active_line);

}  // namespace linux_x
