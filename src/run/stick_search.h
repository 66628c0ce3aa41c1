// The one walk through the joystick ids for a followed stick (run_state::
// sticks, by index k): the devices its rule names that have what the hats
// on it need, counted to the rule's nth (#N), and what it passed over on
// the way and why, for the messages of a stick not found. The choice at
// start, --check and --watch walk it one way, the search after an unplug
// another (search_way).
#pragma once
#include <string>

#include "core/model.h"
#include "platform/stick.h"

// The sticks a search passed over, and why: each the first of its kind.
struct passed_over_sticks {
    // One the rule names that may have the hat, but whose hats past the
    // first cannot be seen: the joystick service alone reads it.
    int hat_unseen_id = -1;
    std::string hat_unseen_name;
    // One the rule names with too few buttons: why, without its line end
    // ("" for none), and which stick it speaks of.
    std::string short_of_buttons;
    int short_id = -1;
    // One the rule names that another rule took already, and that rule's
    // followed stick.
    int taken_id = -1;
    int taken_by = -1;
    // The stick the rule names (counting every stick it names) when it has
    // no POV and a hat on it wants one.
    int no_pov_id = -1;
    std::string no_pov_name;
};

// How a search walks the ids.
struct search_way {
    // The capability line of each device described, as start-up shows it
    // while it chooses its first stick.
    bool loud = false;
    // A device counts only when it answers a reading (after an unplug: a
    // device that came back may not answer yet).
    bool must_answer = false;
    // After an unplug the stick the rule names decides: the device that
    // would be its nth, lacking a button of the hats (up buttons too) or
    // with one the joystick service cannot show, ends the search untaken,
    // and a device lacking buttons before it still counts. Otherwise (at
    // start) a device lacking a hat button is passed over, as one without
    // the hat, and the up buttons are checked once the stick is taken.
    bool nth_decides = false;
};

// The choice as a start makes it, quietly (--check, --watch), and the
// search after an unplug.
const search_way quiet_choice = {false, false, false};
const search_way after_unplug = {false, true, true};

// Which other of the run's followed sticks than `k` follows stick `id`:
// its index, or -1. Each device serves one rule.
int taken_by_another(const run_state& run, int k, int id);

// Walks the ids for followed stick `k` by its rule (run.sticks[k].rule)
// among the devices that have what the hats on it need (needs_of), the
// way `way` says: the id and description of the one it takes, or -1.
// `passed` says what it passed over on the way (and nothing of any search
// before).
int search_sticks(const run_state& run, int k, const search_way& way, stick_info& info, passed_over_sticks& passed);
