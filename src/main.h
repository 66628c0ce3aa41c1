// Start-up and the polling loop. The process entry itself (hatkeys.cpp) only
// calls these, so that tests can run every step but the endless loop.
#pragma once
#include "platform.h"

// Reads the profile named by the first argument ("default.ini" without one),
// chooses the joystick and readies the keyboard. 1 when the polling may
// start; 0 after the failing step's message.
int start_up(int argc, char** argv);

// Chooses the wanted direction mask for one pair of readings and hands it to
// update_state.
void change(DWORD hat_dir, int up_button);

// One pass of the loop without its wait: read the joystick, then change.
void poll_pass();

// Reads the joystick whenever it may have changed, and at least every
// poll_interval ms (100 by default) where the platform cannot tell, for the
// rest of the run.
[[noreturn]] void polling_loop();
