// Choosing the joysticks: each of the run's followed sticks (run_state::
// sticks, by index k) by its rule among the sticks that have what every hat
// that reads it needs (the highest hat, and after an unplug the highest up
// button), the messages when none fits, --list, and what the followed
// sticks lack for a profile read while it runs.
#pragma once
#include <string>

#include "core/model.h"
#include "platform/stick.h"

// The followed sticks in the order they are chosen: the rules that name
// their stick first, so that the first with a hat is one of the others;
// each in the order of the run. Returns how many, into `order`.
int choosing_order(const run_state& run, int (&order)[max_sticks]);

// Chooses each followed stick by its rule (by default the first that
// reports a hat; only sticks with its hats' hat count; a device serves one
// rule, and the rules that name a stick choose first) and checks the up
// buttons against its buttons. 1 on success (joyid set), else 0 after a
// message. With --wait (run_state::wait_at_start), when no joystick fits a
// rule it says so once and goes on with that stick lost, so that the loop
// looks for it as after an unplug.
int prepare_joystick(run_state& run);


// The joystick the profile's rule names among those with the profiles' hat,
// without the capability lines: its id and description, or -1 after the
// message that none fits (say_no_joystick_found's, and what the stick the
// rule names lacks when it is there); -2 after the message that the stick
// the rule names may have that hat but the joystick service shows only its
// first, or has too few buttons for a hat of buttons.
int joystick_by_rule(run_state& run, int k, stick_info& info);

// Followed stick `k` is `id` from now on, as `info` describes it.
// prepare_joystick and the search after an unplug call it for the stick
// they take.
void follow_stick(run_state& run, int k, int id, const stick_info& info);

// Why a followed stick cannot serve a hat of a profile read while the
// program runs (a section's message after its label, "[Throttle]: "):
// a hat it has not, an up button past its last, or a hat or up button the
// joystick service cannot show of it (the up button only where start-up
// checked it). The message without its line end, or "" when it can (or no
// stick is followed yet).
std::string what_the_stick_lacks(run_state& run, const profile_settings& p);

// What stick `id`, as `stick` describes it, lacks for hat `p`: the
// message of what_the_stick_lacks, or "" when it has all.
// The up button only when `buttons_checked`, and only when it is on the
// hat's own stick.
std::string stick_lacks(int id, const stick_info& stick, const hat_settings& p, bool buttons_checked);

// What stick `id` lacks for hat `p`'s up button: the message, or "".
std::string up_button_lacks(int id, const stick_info& stick, const hat_settings& p);

// hatkeys --check: the stick a start would choose for followed stick `k`,
// quietly, its id and description; -1 when none is plugged in. A stick the
// rule names at which a start would stop (its hats past the first the
// joystick service alone cannot show, or it has too few buttons for a hat
// of buttons) is the one, so that stick_lacks says so of each profile that
// asks for what it lacks.
int stick_to_check(run_state& run, int k, stick_info& info);

// Why stick_to_check found none: "no joystick with POV plugged in", "no
// joystick X52 with hat 2 plugged in".
std::string no_stick_to_check(run_state& run, int k);

// Says that no joystick fits the rule and has the profiles' hat ("Can't
// find joysticks with POV!", "... with hat 2!"; with several profiles after
// the file that asks for that hat). `at_start`: with the empty line after
// it that start-up has always printed.
void say_no_joystick_found(run_state& run, int k, bool at_start);

// How --list and --watch show a stick's number of hats: "no POV", "POV" for
// one, "2 POVs".
std::string hats_shown(int hats);

// hatkeys --list: a line for each joystick id that answers. Returns the exit
// status, 0.
int list_joysticks();

// The joystick the rule names, quietly, among the devices that answer a
// reading (after an unplug): its id and description, or -1. A device the
// rule would take but that lacks an up button of the profiles is not taken;
// then `passed_over` says why without its line end ("" when nothing was
// passed over for its buttons).
int search_joystick(run_state& run, int k, stick_info& info, std::string& passed_over);

// Follows stick `id` from now on (follow_stick) and says so: "Found
// joystick ID NAME with N buttons and POV".
void take_joystick(run_state& run, int k, int id, const stick_info& info);
