// The keyboard focus on Windows: not followed yet, so every program is
// "unknown" and only a profile without a "program" line applies.
#include "platform_extras.h"

std::string start_focus_watch() { return ""; }

const focus_info& current_focus() {
    static const focus_info unknown;
    return unknown;
}
