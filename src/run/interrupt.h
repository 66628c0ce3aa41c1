// Releasing the held keys when the player stops the program (Ctrl+C,
// Ctrl+Break, closing the window; a signal on Linux), so that no key stays
// down in the game. The platform calls the stop handler on a thread of its
// own, so the release and the loop's transitions exclude each other through
// one lock (transition_lock.h).
#pragma once
#include "core/model.h"
#include "platform/stop_handler.h"

// Registers the stop handler for `run`, whose keys it lets go; called once,
// before the first pass. The platform gives its handler no more than the
// stop's cause, so the run is kept here for it.
void install_interrupt_handler(run_state& run);

// Brackets one transition of the loop. begin_transition takes the lock and
// returns false once the keys have been released for good: the loop must
// then press nothing. end_transition gives the lock back, in either case.
bool begin_transition();
void end_transition();

// The stop handler: releases every held key of the run it was installed
// for, without counter-tap or home tap, and lets the platform end the
// process as it would have.
bool release_on_interrupt(stop_cause cause);

// Set by release_on_interrupt, under the lock; never cleared in a run.
extern bool keys_released;
