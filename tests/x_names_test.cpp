// What the X focus source makes of a window's properties and of its
// process's /proc files, and whose program a focus belongs to.
#include "x_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace linux_x;

namespace {

std::string args(std::initializer_list<const char*> list) {
    std::string out;
    for (const char* a : list) out += std::string(a) + '\0';
    return out;
}

TEST(x_names, wm_class_gives_instance_and_class_however_the_value_ends) {
    const struct {
        std::string value;
        const char* instance;
        const char* klass;
    } cases[] = {
        {std::string("game.exe\0steam_app_223750\0", 26), "game.exe", "steam_app_223750"},
        {std::string("Navigator\0firefox", 17), "Navigator", "firefox"},  // no last NUL
        {std::string("xterm\0", 6), "xterm", ""},                         // one string only
        {std::string("xterm", 5), "xterm", ""},
        {std::string("\0Class\0", 7), "", "Class"},
        {std::string("a\0b\0c\0", 6), "a", "b"},  // anything after the class is no name
        {"", "", ""},
    };
    for (const auto& c : cases) {
        wm_class_names n = read_wm_class(c.value.data(), c.value.size());
        EXPECT_EQ(n.instance, c.instance) << "value of " << c.value.size() << " bytes";
        EXPECT_EQ(n.klass, c.klass) << "value of " << c.value.size() << " bytes";
    }
}

TEST(x_names, program_file_name_is_the_exe_of_a_wine_process_and_else_the_program_file) {
    const struct {
        const char* exe;
        std::string cmdline;
        const char* name;
    } cases[] = {
        // native programs: the file the process runs, not what argv[0] says
        {"/usr/lib/firefox-esr/firefox-esr", args({"/usr/lib/firefox-esr/firefox-esr", "-P"}), "firefox-esr"},
        {"/usr/bin/python3.11", args({"python3", "game.py"}), "python3.11"},
        {"/opt/sim/bin/sim (deleted)", args({"/opt/sim/bin/sim"}), "sim"},
        // Wine puts the Windows path in the first argument's place
        {"/usr/lib/wine/wine64-preloader", args({"Z:\\games\\DCS World\\bin\\DCS.exe", "--force_enable_VR"}),
         "DCS.exe"},
        {"/usr/bin/wine-preloader", args({"C:/Program Files/Elite/EliteDangerous64.EXE"}), "EliteDangerous64.EXE"},
        {"", args({"Z:\\game.exe"}), "game.exe"},  // exe unreadable (another user's process)
        // the loader with the program as its argument
        {"/usr/lib/wine/wine64", args({"/usr/lib/wine/wine64", "Z:\\games\\game.exe", "-window"}), "game.exe"},
        {"/usr/bin/wine", args({"wine", "-v", "/home/p/games/IL-2.exe"}), "IL-2.exe"},
        {"/usr/lib/wine/wine64", args({"/usr/lib/wine/wine64"}), "wine64"},  // nothing to start yet
        // an .exe argument of a program that is no loader is only an argument
        {"/usr/bin/7z", args({"7z", "x", "setup.exe"}), "7z"},
        // nothing readable: the command's own name
        {"", args({"/usr/bin/steam"}), "steam"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(program_file_name(c.exe, c.cmdline), c.name) << c.exe << " / " << c.cmdline.c_str();
}

TEST(x_names, the_focus_belongs_to_the_active_window_only_when_it_is_on_in_or_around_it) {
    const uint32_t frame = 0x400001, active = 0x600002, inner = 0x600005, other = 0x800002;
    const std::vector<uint32_t> active_line = {active, frame};
    const struct {
        const char* what;
        uint32_t active;
        uint32_t focus;
        std::vector<uint32_t> focus_line;
        focus_owner owner;
    } cases[] = {
        {"on the active window", active, active, {active, frame}, focus_owner::active_window},
        {"inside it", active, inner, {inner, active, frame}, focus_owner::active_window},
        {"on its frame", active, frame, {frame}, focus_owner::active_window},
        // under XWayland: a Wayland window has the keyboard, the property
        // stays on the last X window
        {"None", active, no_window, {}, focus_owner::unknown},
        {"PointerRoot", active, pointer_root, {}, focus_owner::unknown},
        {"the root", active, 0x2a5, {}, focus_owner::unknown},
        {"None, no active window", no_window, no_window, {}, focus_owner::unknown},
        {"another window", active, other, {other}, focus_owner::focus_window},
        {"a window, no active one", no_window, other, {other}, focus_owner::focus_window},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whose_focus(c.active, c.focus, c.focus_line, c.active == no_window ? std::vector<uint32_t>{}
                                                                                     : active_line),
                  c.owner)
            << c.what;
}

}  // namespace
