// Start-up and the polling loop. The process entry itself (hatkeys.cpp) only
// calls these, so that tests can run every step but the endless loop.
#pragma once
#include "core/model.h"
#include "app/command_line.h"
#include "platform.h"

// Reads the profile, chooses the joystick (with --wait, waits for it when it
// is not there yet) and readies the keyboard. 1 when the polling may start;
// 0 after the failing step's message.
int start_up_with(run_state& run, const command_line& command);

// After a failed start in a console of its own, which closes with the
// program: asks for a key and waits for it, so that the messages can be read.
void keep_window_open();

// The whole program: an option, --watch, --check, or the start-up and the
// polling loop; after a failure, or after --check, in a console of its own,
// the wait for a key. Returns the exit status when it ends by itself.
int run_program(int argc, char** argv);

// One pass of the loop without its wait: read the joysticks, then move
// each hat.
void poll_pass(run_state& run);

// A saved profile's reading, when the wait finds it due: the profiles are
// read again and, when they changed, the keys follow the new tables from the
// last reading of the hats. Not a pass: the stick is not read, the focus not
// asked (but where the save makes the focus matter).
void take_saved_profiles(run_state& run);

// The wait after a pass (begin_wait, wait_on): a saved profile's reading or
// a timed press that comes due in it is taken (take_due_work), and the wait
// goes on for the rest of the interval.
void wait_between_passes(run_state& run);

// What the wait finds due: a saved profile's reading (take_saved_profiles),
// the timed presses' key events that fell due (run_due_presses). Neither
// reads the stick.
void take_due_work(run_state& run);

// Reads the joystick whenever it may have changed, and at least every
// poll_interval ms (100 by default) where the platform cannot tell, for the
// rest of the run.
[[noreturn]] void polling_loop(run_state& run);
