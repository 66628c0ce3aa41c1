// What the program asks of its platform beyond the Win32 calls of
// platform.h. Each platform directory implements these.
#pragma once
#include <string>

#include "platform.h"

// The name the platform keeps for joystick `id` besides the product name of
// its capabilities record (on Windows the OEM name in the registry, on
// Linux the full device name where the record's field cuts it short); empty
// when there is none.
std::string joystick_other_name(UINT id, const JOYCAPSA& caps);

// Where joystick `id` is, for the list of joysticks (the device node on
// Linux); empty where ids have no path.
std::string joystick_path(UINT id);

// 1 when `path` names joystick `id` (a /dev/input path on Linux), else 0.
int joystick_at_path(UINT id, const std::string& path);

// Makes the keyboard ready for the first key event: 1, or 0 after printing
// what stops it and what to do about it. Windows needs nothing.
int open_keyboard();

// Where a user finds the README, for --help.
extern const char* const readme_place;
