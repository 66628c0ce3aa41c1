// The joysticks' and gamepads' own Raw Input reports: which of them move a
// hat or a button (a stick's axes may report all the time, even at rest,
// and those reports change nothing the program reads), and the last reading
// of each device the program follows, by the id of its stick.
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

// Follows the HID device at `path` (a device interface path, as the HID
// class lists it) as stick `id`, besides the devices followed already, up
// to max_sticks of them: its reports are read from now on. A stick already
// followed at the same path stays as it is; "" follows nothing for it.
void follow_device(int id, const std::string& path);

// Follows no device any more.
void follow_none();

enum class followed_state {
    none,     // nothing followed, or its device is not among Raw Input's
    waiting,  // the device is there but no report of it was read yet
    known,    // a report of it was read: the reading is its last
    gone,     // it went since it was followed
};

// The state of stick `id`'s followed device (none when it has none), and
// with `known` its last reading. Costs no system call and allocates
// nothing: the reports are read as the wait takes them in.
followed_state followed_reading(int id, hid_report::reading& out);

// The hats of stick `id`'s followed device's reports (0 to 4); 0 when it
// is not found.
int followed_hats(int id);

// The hats of the reports of the HID device at `path` (0 to 4), from its
// report layout, read from the device; -1 when it cannot be opened.
int hid_hat_count(const std::string& path);
