// What the run's hats need of one of its followed sticks (run_state::
// sticks, by index k): the highest hat, the highest up button and the
// highest button of a hat of buttons among the hats on it, and, with
// several profiles, the file that asks for each, which a message names
// first. Pure over the run. And what the joystick service shows of any
// stick, which a stick it alone reads must not be asked past.
#pragma once
#include <algorithm>
#include <string>

#include "core/model.h"
#include "platform/stick.h"

// What the joystick service shows of any stick: its first hat, and buttons
// 1 to 32 (while it counts them all).
const int service_hats = 1;
const int service_buttons = 32;

// Whether `stick` is read through the joystick service alone and `hat`, or
// `button`, is past what the service shows of it.
inline bool service_hides_hat(const stick_info& stick, int hat) { return stick.service_only && hat > service_hats; }
inline bool service_hides_button(const stick_info& stick, int button) {
    return stick.service_only && button > service_buttons;
}

// Calls f(hat, path) for each hat of the run's profiles whose `which`
// (hat_settings::stick or button_stick) is stick `k` (the applying
// profile's before any profile is read), with its profile's file.
template <typename F>
void each_hat_on(const run_state& run, int hat_settings::*which, int k, F f) {
    if (run.profiles.empty()) {
        for (const hat_settings& hat : hats_of(*run.applying))
            if (hat.*which == k) f(hat, std::string());
        return;
    }
    each_hat(run.profiles, [&](const hat_settings& hat, const loaded_profile& p) {
        if (hat.*which == k) f(hat, p.path);
    });
}

// Each hat that reads stick `k`; each hat whose up button is on it.
template <typename F>
void each_hat_of(const run_state& run, int k, F f) {
    each_hat_on(run, &hat_settings::stick, k, f);
}
template <typename F>
void each_button_of(const run_state& run, int k, F f) {
    each_hat_on(run, &hat_settings::button_stick, k, f);
}

// What the hats on one followed stick need of it: only a stick that has
// them all serves them all.
struct stick_needs {
    int hat = 0;         // the highest hat of the hats that read it; 0 when every one is made of buttons
    int up_button = -1;  // the highest up button of the hats whose up button is on it
    int hat_button = 0;  // the highest button of a hat of buttons on it, 0 for none
    // The highest button of either.
    int button() const { return std::max(up_button, hat_button); }
};

stick_needs needs_of(const run_state& run, int k);

// The highest button of hat `p` when it is made of buttons, 0 for one of
// the stick's own hats: a stick has that hat only when it has that button.
int highest_hat_button(const hat_settings& p);

// With several profiles, the file of the first that asks stick `k` for
// `hat` (or with `button`, for that up button) before a message, as
// "b.ini: "; "" with one.
std::string asking_file(const run_state& run, int k, int hat, int button = 0);

// With several profiles, the file of the first whose hat of buttons on
// stick `k` needs `button`, as "b.ini: "; "" with one.
std::string file_of_hat_button(const run_state& run, int k, int button);

// With several profiles, the file before a message of stick `k` not found:
// the first that asks it for its highest hat past the first; with several
// rules, the first whose hat reads it; "" with one profile.
std::string rule_file(const run_state& run, int k);

// With several profiles, the file of the first hat that reads stick `k`
// by its rule, as "b.ini: "; "" with one.
std::string file_of_rule(const run_state& run, int k);
