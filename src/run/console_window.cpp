/*
 * Decides how the console window shows news, apart from doing it, so the decision depends on its
 * arguments alone.
 */
#include "run/console_window.h"

#include "platform/platform_extras.h"

window_action window_action_for(window_news news, bool own_console, const console_window_look& look) {
    window_action action;
    if (!own_console || !look.exists) return action;
    if (news == window_news::stopped) {
        // A window that is not minimised is only flashed.
        action.restore = look.minimised;
        action.flash_until_seen = true;
    } else {
        action.flash_once = true;
    }
    return action;
}

void show_news(window_news news, bool own_console) {
    if (!own_console) return;  // nothing to look at
    window_action action = window_action_for(news, own_console, look_at_console_window());
    if (action.restore) restore_console_window();
    // The argument picks the kind of flash: false flashes once.
    if (action.flash_until_seen || action.flash_once) flash_console_window(action.flash_until_seen);
}
