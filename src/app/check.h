// hatkeys --check: the profiles read as a start reads them, and checked
// against the joystick a start would choose when it is plugged in; a line
// for each good profile, the message of each bad one. Sends no key and
// opens no keyboard.
#pragma once
#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/model.h"
#include "platform/stick.h"

// What the check of one profile against the sticks found.
struct profile_check {
    bool good = false;
    std::string line;  // the good line for standard output, or the message for standard error
    // What the reader passed over in it, a line each without its line end
    // ("p.ini:3: \"R\" after fwd F is ignored"), for standard output after
    // the line of a good one; they change nothing of its status.
    std::vector<std::string> notes;
};

// The stick a start would choose for one of the run's followed sticks:
// its id and description, or id -1 and why there is none.
struct stick_to_use {
    int id = -1;
    stick_info info;
    std::string why_not;
};

// The line of a good profile at `path` (or the message of a bad one):
// whom it applies to (`several`: whether other profiles take the other
// programs), and for each hat its hat and up button and the stick of
// `sticks` (by hat_settings::stick) that has them, or that they could not
// be checked for want of a stick.
profile_check check_profile(const loaded_profile& profile, bool several, const stick_to_use* sticks);

// The whole of --check; returns the exit status: 0 when every profile is
// good, 1 otherwise.
int check_profiles(run_state& run, const command_line& command);
