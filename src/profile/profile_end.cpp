#include "profile/profile_end.h"

#include <cstddef>

#include "core/quote.h"
#include "profile/settings.h"

std::string too_many_sections() {
    return "Too many sections: a profile holds at most " + std::to_string(max_profile_hats) + " hats";
}

namespace {

// "buttons 1 2 3 4", as a "hat buttons" line's message shows them.
std::string buttons_shown(const hat_button_numbers& numbers) {
    std::string shown = "buttons";
    for (int b : numbers) shown += " " + std::to_string(b);
    return shown;
}

// Whether the hat's up button is on another joystick than its hat.
bool button_on_other_rule(const hat_settings& hat) {
    return hat.button_joystick_set && hat.button_joystick_choice != hat.joystick_choice;
}

// Without a "centre" line, a profile whose values are all letters taps
// Home, and one with key names or a mode word taps nothing.
void settle_centre(hat_settings& p) {
    if (p.centre_set) return;
    bool names = !p.named_up.empty() || p.press_up.mode != press_mode::plain;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < total_sectors; ++i)
            names = names || !p.named[row][i].empty() || p.press[row][i].mode != press_mode::plain;
    p.centre = names ? centre_tap::none : centre_tap::home;
}

// The checks of a hat that only its last line can make: a "button-joystick"
// has an up button to put there, the up button is none of its own hat's
// buttons, its centre tap follows from its values.
bool finish_hat(hat_settings& hat, const hat_lines& lines, std::string& error, int& error_line) {
    if (hat.button_joystick_set && hat.button_no <= 0) {
        error = "Invalid key button-joystick" + (hat.name.empty() ? std::string() : " in section [" + hat.name + "]") +
                ": it says which joystick the up button is on, and the hat has no up button (a button line)";
        error_line = lines.button_joystick_line;
        return false;
    }
    for (int button : hat.hat_buttons) {
        if (hat.hat == 0 && button == hat.button_no && !button_on_other_rule(hat)) {
            error_line = lines.hat_line;
            error = hat_buttons_refused(buttons_shown(hat.hat_buttons)) + "button " + std::to_string(button) +
                    " is the up button";
            return false;
        }
    }
    settle_centre(hat);
    return true;
}

// Two hats of one profile that read the same hat of the same joystick, or
// share a button of a hat of buttons: the message, or "" for none.
std::string same_hat(const hat_settings& a, const hat_settings& b) {
    if (a.joystick_choice != b.joystick_choice) return "";
    std::string tail = " of the same joystick as " + quoted(hat_label(a)) + ": two hats cannot read one";
    if (a.hat > 0 && a.hat == b.hat) return quoted(hat_label(b)) + " reads hat " + std::to_string(b.hat) + tail;
    if (a.hat == 0 && b.hat == 0)
        for (int button : b.hat_buttons)
            for (int other : a.hat_buttons)
                if (button == other) return quoted(hat_label(b)) + " reads button " + std::to_string(button) + tail;
    return "";
}

// Whether a hat holds a key in any of its cells.
bool holds_a_key(const hat_settings& hat) {
    bool any = hat.profile_up != 0 || !hat.named_up.empty();
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < total_sectors; ++i) any = any || hat.profile[row][i] != 0 || !hat.named[row][i].empty();
    return any;
}

}  // namespace

bool finish_profile(profile_settings& out, bool first_is_hat, const std::vector<hat_lines>& lines,
                    std::string& error, int& error_line) {
    out.first_hat = out.sections.empty() || first_is_hat;
    if (hat_count(out) > max_profile_hats) {
        // The lines above the first section are a hat after all.
        error = too_many_sections();
        error_line = lines.back().start;
        return false;
    }
    for (std::size_t i = 0; i <= out.sections.size(); ++i) {
        hat_settings& hat = i == 0 ? static_cast<hat_settings&>(out) : out.sections[i - 1];
        if (i > 0 && !hat.joystick_set) {
            hat.joystick_choice = out.joystick_choice;
            hat.joystick_set = out.joystick_set;
        }
        if (!finish_hat(hat, lines[i], error, error_line)) return false;
    }
    for (int i = 0; i < hat_count(out); ++i) {
        for (int j = 0; j < i; ++j) {
            error = same_hat(hat_at(out, j), hat_at(out, i));
            if (error.empty()) continue;
            error_line = lines[static_cast<std::size_t>(i + (out.first_hat ? 0 : 1))].line();
            return false;
        }
    }
    return true;
}

void note_no_key(const profile_settings& out, reading_notes& notes) {
    for (const hat_settings& hat : hats_of(out))
        if (holds_a_key(hat)) return;
    notes.notes.push_back({0, "holds no key at all: it sends nothing"});
}
