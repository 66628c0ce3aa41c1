// The joysticks' and gamepads' own Raw Input reports: which of them move a
// hat or a button (a stick's axes may report all the time, even at rest,
// and those reports change nothing the program reads), and the last reading
// of each device, by its path. Which sticks are followed is the run's to
// know: a stick is read by the path of its device (stick_reports.cpp).
#pragma once
#include <string>

#include "platform.h"
#include "report_fields.h"

// 1 when the WM_INPUT message's report changed a hat or a button of its
// device since that device's last report, or when that cannot be told (the
// first report of a device, a report that cannot be read).
bool report_moves_hat_or_buttons(LPARAM wm_input_lparam);
// The same for a report already taken out of its message.
bool take_report(const RAWINPUT& input);

// Sets up the doorbell of the wait (doorbell.cpp) now, on the loop's thread,
// if it is not yet: false where Raw Input is not there. Reports are read
// from then on, as each wait takes them in.
bool doorbell_rings();

// Forgets what is known of a device that went (WM_INPUT_DEVICE_CHANGE).
void forget_device(HANDLE device);

// A device path as the calls below take it: Raw Input may write the prefix
// "\??\" where the HID class writes "\\?\", and either may change the case.
std::string comparable_path(std::string path);

// Readies the HID device at `path` (comparable_path's) for a stick that is
// followed from now on: found among Raw Input's devices when none of its
// reports came yet, and its present state read from the device itself; a
// device that went and is followed again reads as there. "" does nothing.
void follow_device(const std::string& path);

// The sticks' ids are handed out afresh: which devices went is forgotten.
void forget_gone_devices();

enum class followed_state {
    none,     // no device, or its device is not among Raw Input's
    waiting,  // the device is there but no report of it was read yet
    known,    // a report of it was read: the reading is its last
    gone,     // it went since it was followed
};

// The state of the device at `path` (comparable_path's; none for ""), and
// with `known` its last reading. Costs no system call and allocates
// nothing: the reports are read as the wait takes them in.
followed_state device_reading(const std::string& path, hid_report::reading& out);

// The hats of the reports of the device at `path` (0 to 4); 0 when it is
// not found.
int device_hats(const std::string& path);

// The hats of the reports of the HID device at `path` (0 to 4), from its
// report layout, read from the device; -1 when it cannot be opened.
int hid_hat_count(const std::string& path);
