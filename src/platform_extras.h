// What the program asks of its platform beyond the Win32 calls of
// platform.h. Each platform directory implements these.
#pragma once
#include <string>
#include <vector>

#include "platform.h"

// For the sticks of the joystick service (stick_winmm.cpp): the name the
// platform keeps for joystick `id` besides the product name of its
// capabilities record (on Windows the OEM name in the registry, else the
// product string of the HID device behind it); empty when there is none.
// Looked up at discovery, while searching and for --list, never at a pass.
std::string joystick_other_name(UINT id, const JOYCAPSA& caps);

// Where joystick `id` of the joystick service is; empty where ids have no
// path (Windows).
std::string joystick_path(UINT id);

// What ended a wait between two passes.
enum class wake_cause {
    timeout,          // max_ms passed (or the platform cannot tell more)
    joystick_input,   // the joystick reported: its reading may have changed
    devices_changed,  // a joystick device arrived or went
};

// Waits between two passes of the loop: until joystick `id` reports, a
// joystick device arrives (above all while `id` is -1, the stick lost), or
// `max_ms` ms have passed. A platform that cannot wake a program on input
// simply sleeps `max_ms`; one that can tell when the stick reports may wait
// longer while it rests, since its reading cannot change then.
wake_cause wait_for_input(int id, DWORD max_ms);

// Makes the keyboard ready for the first key event: 1, or 0 after printing
// what stops it and what to do about it. Windows needs nothing.
int open_keyboard();

// Where a user finds the README, for --help.
extern const char* const readme_place;

// Where the program looks for default.ini, in this order, when the command
// line names no profile and the current folder has none: on Windows beside
// the program and in profiles\ beside it, on Linux in the user's
// configuration folder.
std::vector<std::string> other_profile_places();

// true when the program has a console of its own that nobody else uses and
// that is its input: started from Explorer or a shortcut, whose window
// closes with the program. Never with redirected input, and never on Linux.
bool console_of_its_own();

// Waits until a key is pressed in the program's console.
void wait_for_any_key();

// The lines of --help that differ by platform: the forms of the joystick
// value, what poll does, and where the profile is looked for.
extern const char* const joystick_help;
extern const char* const poll_help;
extern const char* const profile_places_help;
