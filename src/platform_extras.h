// What the program asks of its platform beyond the Win32 calls of
// platform.h. Each platform directory implements these.
#pragma once
#include <string>

#include "platform.h"

// The name the platform keeps for joystick `id` besides the product name of
// its capabilities record (on Windows the OEM name in the registry, else the
// product string of the HID device behind it; on Linux the full device name
// where the record's field cuts it short); empty when there is none. Looked
// up at discovery, while searching and for --list, never at a pass.
std::string joystick_other_name(UINT id, const JOYCAPSA& caps);

// Where joystick `id` is, for the list of joysticks (the device node on
// Linux); empty where ids have no path.
std::string joystick_path(UINT id);

// 1 when `path` names joystick `id` (a /dev/input path on Linux), else 0.
int joystick_at_path(UINT id, const std::string& path);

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
