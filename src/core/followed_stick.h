// A joystick that the run follows, as one value: the rule it is chosen by,
// which stick it is, its last reading, and its loss and search. The run
// holds one for each rule of its profiles' hats (run_state::sticks);
// discovery chooses it, the passes read it and the waits between them wait
// for it.
#pragma once
#include <string>

#include "platform.h"
#include "platform/stick.h"

struct followed_stick {
    // The profiles' "joystick" value that chooses it; empty: the first with
    // the profiles' hat.
    std::string joystick_choice;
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
