// A joystick that the run follows, as one value: the rule it is chosen by,
// which stick it is, its last reading, and its loss and search. The run
// holds one for each rule of its profiles' hats (run_state::sticks);
// discovery chooses it, the passes read it and the waits between them wait
// for it.
#pragma once
#include <string>

#include "platform.h"
#include "platform/stick.h"

// A "joystick" value as a rule (profile/joystick_rule.h parses it): an id,
// the USB ids, a device's path or a part of its name, and which of the
// devices it names to take.
struct joystick_choice_rule {
    enum kind_t { first_with_hat, by_id, by_usb_ids, by_path, by_name } kind = first_with_hat;
    UINT id = 0;            // by_id
    WORD mid = 0, pid = 0;  // by_usb_ids
    std::string text;       // by_path: the path; by_name: the name part, in lower case
    int nth = 1;            // take the nth device that matches (and has a hat), in id order
    // The "joystick" value it was parsed from, as messages quote it
    // (empty: the first with the profiles' hat).
    std::string value;
};

struct followed_stick {
    // The rule of the profiles' "joystick" value that chooses it, with the
    // value itself (set_stick_rule).
    joystick_choice_rule rule;
    int joyid = -1;   // its id while one is chosen, else -1
    stick_info info;  // what it is, as it was taken
    // Start-up checked the up button against its buttons (--watch, which
    // shows every button, does not): a saved profile is checked so too.
    bool up_button_checked = false;
    std::string passed_over;  // why the search passed over a stick, as last said

    // Its loss and search: its hat query fails since failing_since; after
    // a second of that it is lost, and looked for until it is back.
    bool lost = false;
    bool failing = false;
    // Its reading failed for the first time since it answered: the next
    // change of the hats ends the presses of the hats on it (and of those
    // whose up button it has), and clears this.
    bool went_away = false;
    DWORD failing_since = 0;
    DWORD last_search = 0;
    bool arrival_seen = false;  // a device arrived while it was lost,
    DWORD last_arrival = 0;     // at this time

    // Its last reading.
    stick_reading last_reading;
    bool reading_changed = false;  // the last pass read other hats or buttons than the pass before
};
