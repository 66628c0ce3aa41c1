// Joystick input: reading the followed joysticks at every pass, losing
// each when it stops answering and finding it again (the choice
// itself, by the profiles' rule, is discovery.h's).
#pragma once
#include <string>

#include "core/model.h"
#include "platform.h"
#include "platform/stick.h"

// One reading of each followed stick, into its last_reading.
//
// A joystick whose hat query has failed for a second counts as lost: it is
// not queried, and the joysticks are looked through again by the same rule
// once a second (four times a second for three seconds after a joystick
// device arrived), until it is back (at any id); the others are
// found again at their ids after that look. While looking, a device counts
// only when it answers a reading: the joystick service may keep the
// capabilities of one that is gone.
void read_sticks(run_state& run);

// The last reading of followed stick `k`; at rest for -1, a stick the run
// does not follow. Inline: every hat of every pass reads it.
inline const stick_reading& reading_of_stick(const run_state& run, int k) {
    static const stick_reading at_rest;
    return k < 0 ? at_rest : run.sticks[k].last_reading;
}

// Whether followed stick `k` answers: it is not lost, and its last reading
// did not fail.
inline bool stick_answers(const run_state& run, int k) {
    return k >= 0 && !run.sticks[k].lost && !run.sticks[k].failing;
}

// Whether the sticks rest: no key held (nor a press of a mode word pending),
// and in the last reading of each
// every hat centred and no button down.
bool stick_resting(run_state& run);

// A wait between two passes: the sticks it waits for, and how long it
// lasts from when it began.
struct pass_wait {
    waited_sticks sticks;
    DWORD started = 0;
    DWORD max_ms = 0;
};

// Begins the wait after a pass: at most poll_interval ms (rest_wait_ms while
// the sticks rest and each rings at every change). A report of any stick
// that moved a hat or a button ends the wait; when the pass so woken reads
// no change (the joystick service had not taken the report in yet), the
// stick is read again every recheck_after_ms, up to recheck_tries times,
// until it shows one. A joystick device that arrives while the stick is
// lost makes the next pass look for it at once, and the passes of the next
// few seconds look for it four times a second. A report of one of the sticks
// of `also` (--watch's, which no profile follows) ends the wait too.
pass_wait begin_wait(run_state& run, const waited_sticks* also = nullptr);

// Waits until the wait ends: false. A change to a profile ends no wait: it
// makes the reading of the profiles due (reload_settle_ms later) and the
// wait goes on. When that reading comes due first, or a timed press's next
// key event (press.h): true, and the caller may read the profiles or send
// the key events and wait on for the rest of the interval by calling it
// again, with no pass between.
bool wait_on(run_state& run, pass_wait& wait);

// The whole wait, to its end or until a reading of the profiles or a timed
// press is due, which the next pass makes; `also` as begin_wait's.
void wait_for_joystick(run_state& run, const waited_sticks* also = nullptr);

// Loss and search: how long the hat query may fail before the joystick is
// lost, and how often it is then looked for; for a while after a joystick
// device arrived, more often.
const DWORD lost_after_ms = 1000;
const DWORD search_every_ms = 1000;
const DWORD search_soon_every_ms = 250;
const DWORD search_soon_for_ms = 3000;

// The longest wait while the stick rests (no key held, every hat centred,
// no button down) and rings at every change (stick_rings): its reading
// cannot change before it rings, so no pass at the end of each interval;
// the focus is compared once a second at rest anyway.
const DWORD rest_wait_ms = 1000;

// Reading again after a report that the reading did not show yet: Wine's
// joystick service shows a change a median 1 to 4 ms after its report, and
// up to 16 ms or more on a busy machine; 40 tries are about 45 ms there.
const DWORD recheck_after_ms = 1;
const int recheck_tries = 40;
