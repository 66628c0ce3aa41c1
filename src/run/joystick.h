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

// Whether a followed stick is lost or its readings fail: the wait must not
// outlast the interval then.
bool any_lost_or_failing(const run_state& run);

// Whether the sticks rest: no key held (nor a press of a mode word
// pending), and in the last reading of each every hat centred and no button
// down.
bool stick_resting(const run_state& run);

// A wait ended by a joystick device that arrived or went: each lost stick
// is looked for at the next pass, and then four times a second for
// search_soon_for_ms.
void note_device_arrival(run_state& run);

// Loss and search: how long the hat query may fail before the joystick is
// lost, and how often it is then looked for; for a while after a joystick
// device arrived, more often.
const DWORD lost_after_ms = 1000;
const DWORD search_every_ms = 1000;
const DWORD search_soon_every_ms = 250;
const DWORD search_soon_for_ms = 3000;
