// What a stick lacks for a hat of a profile: a hat it has not, a button of
// a hat of buttons or an up button past its last, or a hat or a button that
// the joystick service cannot show of it. --check asks it of the stick a
// start would choose, and a profile saved while the program runs of the
// sticks it follows.
#pragma once
#include <string>

#include "core/model.h"
#include "platform/stick.h"

// What stick `id`, as `stick` describes it, lacks for hat `p`: the message
// without its line end, or "" when it has all. The up button only when
// `buttons_checked`, and only when it is on the hat's own stick.
std::string stick_lacks(int id, const stick_info& stick, const hat_settings& p, bool buttons_checked);

// What stick `id` lacks for hat `p`'s up button: the message, or "".
std::string up_button_lacks(int id, const stick_info& stick, const hat_settings& p);

// A stick a hat is checked against: its id (-1: none, of which nothing is
// asked), what it is, and whether its up buttons are checked.
struct checked_stick {
    int id = -1;
    const stick_info* info = nullptr;
    bool up_buttons_checked = true;
};

// What hat `hat` lacks of the stick it reads (stick_lacks) and of the stick
// its up button is on where that is another (up_button_lacks): the message
// without its line end, a section's after its label ("[Throttle]: "), or
// "" when they have all.
std::string hat_lacks(const hat_settings& hat, const checked_stick& stick, const checked_stick& button_stick);

// Why a followed stick cannot serve a hat of a profile read while the
// program runs (a section's message after its label, "[Throttle]: "):
// stick_lacks of the hat's stick, and up_button_lacks of its up button's
// where that is another (the up button only where start-up checked it).
// The message without its line end, or "" when it can (or no stick is
// followed yet).
std::string what_the_stick_lacks(const run_state& run, const profile_settings& p);
