// The wait between two passes: the sticks it waits for, how long it lasts,
// what ends it (a stick's report, a joystick device, the focus, its time),
// and the short waits after a report that the reading did not show yet. Of
// the work that its caller does in it without a pass it knows only when
// that falls due (due_work); a change to the profiles' folders it hands
// back to its caller, and goes on when called again.
#pragma once
#include "core/model.h"
#include "platform.h"
#include "platform/stick.h"

// A wait between two passes: the sticks it waits for, and how long it
// lasts from when it began.
struct pass_wait {
    waited_sticks sticks;
    DWORD started = 0;
    DWORD max_ms = 0;
};

// The work that the wait's caller does in it without a pass (a saved
// profile's reading, a timed press's key event), as the wait sees it:
// whether any is pending, when the next of it falls due (on now_ms's
// clock), and whether it keeps to the millisecond, so that the wait holds
// the fine timer for it (a timed press's key events).
struct due_work {
    bool pending = false;
    DWORD at = 0;
    bool fine = false;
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
pass_wait begin_wait(run_state& run, const due_work& due, const waited_sticks* also = nullptr);

// What ended one wait_on.
enum class wait_end {
    over,           // a report, a device, the focus, or the wait's time: the next pass comes
    files_changed,  // a watched folder changed: the caller notes it and waits on
    work_due,       // the due work's time came first: the caller does it and waits on
};

// Waits until the wait ends, a watched folder changes or `due`'s time
// comes, whichever is first. The platform is told the due work's time
// (wake_within), so that a platform that waits on while the sticks rest
// wakes for it. Called again with the same `wait`, it waits on for the
// rest of the interval, with no pass between.
wait_end wait_on(run_state& run, pass_wait& wait, const due_work& due);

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
