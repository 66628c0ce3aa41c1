// The Linux side of the everyday start: the profile in the user's
// configuration folder, and the texts of --help that differ from Windows.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/platform_extras.h"

std::vector<std::string> other_profile_places() {
    // $XDG_CONFIG_HOME, or ~/.config when it is unset or empty; a relative
    // path is no configuration folder.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) return {};
        folder = std::string(home) + "/.config";
    }
    return {folder + "/hatkeys/default.ini"};
}

// A terminal stays open when the program ends: nothing to hold.
bool console_of_its_own() { return false; }

void wait_for_any_key() {}

// A terminal's window is the terminal's, not ours to show.
console_window_look look_at_console_window() { return {}; }
void restore_console_window() {}
void flash_console_window(bool) {}

const char* const joystick_help =
    "  joystick ID|VVVV:PPPP|NAME[#N]|/dev/input/PATH\n"
    "      the joystick to follow (without it: the first with a hat): its id\n"
    "      (from 0), its vendor:product ids, a part of its name (upper or\n"
    "      lower case alike), as --list shows them, or its device, such as\n"
    "      /dev/input/by-id/usb-...-event-joystick; #N: the Nth of that kind;\n"
    "      #N alone: the Nth joystick with a hat\n";
const char* const poll_help =
    "  poll MS       1 to 1000; accepted so that one profile serves Windows too,\n"
    "                but sets nothing here: the keys follow the stick's own\n"
    "                reports at once, and a resting stick costs nothing\n";
const char* const profile_places_help =
    "(without PROFILE: default.ini in the current folder, else\n"
    "$XDG_CONFIG_HOME/hatkeys/default.ini, ~/.config/hatkeys/default.ini\n"
    "when XDG_CONFIG_HOME is unset)\n";

std::string folded_name(std::string name) { return ascii_lowered(std::move(name)); }
