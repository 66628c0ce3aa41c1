// hatkeys --check: the profiles read as a start reads them, and checked
// against the joystick a start would choose when it is plugged in; a line
// for each good profile, the message of each bad one. Sends no key and
// opens no keyboard.
#pragma once
#include <string>

#include "command_line.h"
#include "model.h"
#include "stick.h"

// What the check of one profile against the sticks found.
struct profile_check {
    bool good = false;
    std::string line;  // the good line for standard output, or the message for standard error
};

// The line of a good profile at `path` (or the message of a bad one):
// whom it applies to (`several`: whether other profiles take the other
// programs), its hat and up button, and the stick `id`, as `stick`
// describes it, that has them, or with `id` -1 that they could not be
// checked for want of a stick (`why_not` says which).
profile_check check_profile(const loaded_profile& profile, bool several, int id, const stick_info& stick,
                            const std::string& why_not);

// The whole of --check; returns the exit status: 0 when every profile is
// good, 1 otherwise.
int check_profiles(const command_line& command);
