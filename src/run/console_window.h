// A failure shows itself: hatkeys usually runs minimised (the README's
// shortcut, the Startup entry, hatkeys-and-game.bat), so a start that fails
// or a stick that is lost would otherwise go unseen while the game runs
// without its keys. The program's console window is brought back and its
// taskbar button flashed.
#pragma once
#include "platform/platform_extras.h"

// What happened that the player must see.
enum class window_news {
    stopped,     // hatkeys stops with a message and waits for a key
    stick_lost,  // the followed stick stopped answering; hatkeys looks for it
};

// What to do with the window.
struct window_action {
    bool restore = false;           // bring it back from the taskbar
    bool flash_until_seen = false;  // flash its taskbar button until it comes to the front
    bool flash_once = false;        // flash it once, and leave it where it is
    bool operator==(const window_action& o) const {
        return restore == o.restore && flash_until_seen == o.flash_until_seen && flash_once == o.flash_once;
    }
};

// The decision alone: only a console of the program's own is its to show
// (a console the player typed the command in is the shell's); a stop
// restores a minimised window and flashes until the player looks; a loss
// only flashes once, since the game goes on and hatkeys with it.
window_action window_action_for(window_news news, bool own_console, const console_window_look& look);

// Looks at the console window and does what window_action_for says, for a
// run whose console is its own or not.
void show_news(window_news news, bool own_console);
