// One pass of the loop and the wait after it, as the loop (app/main.h's
// polling_loop) and --watch call them: the pass takes a saved profile that
// is due and the focused program's profile, reads the sticks (joystick.h)
// and moves each hat (hat_pass.h); the wait (pass_wait.h) ends for the
// work that falls due in it without a pass, which it does: a saved
// profile's reading (reload.h), a timed press's key events (press.h).
#pragma once
#include "core/model.h"
#include "platform/stick.h"

// One pass of the loop without its wait: read the joysticks, then move
// each hat.
void poll_pass(run_state& run);

// What falls due in the wait: a saved profile's reading (the profiles are
// read again and, when they changed, the keys follow the new tables from
// the last reading of the hats), the timed presses' key events that fell
// due (run_due_presses). Neither reads the stick, nor asks the focus (but
// where the save makes the focus matter).
void take_due_work(run_state& run);

// The wait after a pass: a saved profile's reading or a timed press that
// comes due in it is taken (take_due_work), and the wait goes on for the
// rest of the interval.
void wait_between_passes(run_state& run);

// The whole wait, to its end or until a reading of the profiles or a timed
// press is due, which the next pass makes; `also` as begin_wait's.
void wait_for_joystick(run_state& run, const waited_sticks* also = nullptr);
