// Start-up and the polling loop. The process entry itself (hatkeys.cpp) only
// calls these, so that tests can run every step but the endless loop.
#pragma once
#include "core/model.h"
#include "app/command_line.h"

// Reads the profile, chooses the joystick (with --wait, waits for it when it
// is not there yet) and readies the keyboard. true when the polling may
// start; false after the failing step's message.
bool start_up_with(run_state& run, const command_line& command);

// After a failed start in a console of its own, which closes with the
// program: asks for a key and waits for it, so that the messages can be read.
void keep_window_open();

// The whole program: an option, --watch, --check, or the start-up and the
// polling loop; after a failure, or after --check, in a console of its own,
// the wait for a key. Returns the exit status when it ends by itself.
int run_program(int argc, char** argv);

// Reads the joystick whenever it may have changed, and at least every
// poll_interval ms (100 by default) where the platform cannot tell, for the
// rest of the run: run/pass.h's pass and the wait after it, in turn.
[[noreturn]] void polling_loop(run_state& run);
