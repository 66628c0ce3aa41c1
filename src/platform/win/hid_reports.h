// Which Raw Input reports of joysticks and gamepads move the hat or a
// button: a stick's axes may report all the time, even at rest, and those
// reports change nothing the program reads.
#pragma once
#include "platform.h"

// 1 when the WM_INPUT message's report changed the hat or a button of its
// device since that device's last report, or when that cannot be told (the
// first report of a device, a report that cannot be read).
bool report_moves_hat_or_buttons(LPARAM wm_input_lparam);

// Forgets what is known of a device that went (WM_INPUT_DEVICE_CHANGE).
void forget_device(HANDLE device);
