#include "run/pass_wait.h"

#include "core/model.h"
#include "platform/clock.h"
#include "platform/platform_extras.h"
#include "platform/stick.h"
#include "run/joystick.h"

namespace {

// The followed sticks that are not lost, then those of `also`; whether a
// followed one is lost.
waited_sticks sticks_to_wait_for(const run_state& run, const waited_sticks* also) {
    waited_sticks waited;
    for (int k = 0; k < run.followed_count; ++k) {
        const followed_stick& stick = run.sticks[k];
        if (stick.lost) {
            waited.lost_one = true;
        } else {
            waited.ids[waited.count++] = stick.joyid;
        }
    }
    for (int i = 0; also && i < also->count && waited.count < max_sticks; ++i) waited.ids[waited.count++] = also->ids[i];
    return waited;
}

// The joystick service may take in a report some milliseconds after the
// platform told us of it: until the reading shows a change, read again
// every recheck_after_ms, a few times.
void count_rechecks(run_state& run, bool lost_one) {
    bool changed = false;
    for (int k = 0; k < run.followed_count; ++k) changed = changed || run.sticks[k].reading_changed;
    if (changed || lost_one) {
        run.rechecks_left = 0;
    } else if (run.woken_by_input) {
        run.rechecks_left = recheck_tries;
    }
}

// The interval, or rest_wait_ms where it is shorter and the sticks rest:
// sticks that rest and ring at every change have nothing new to read
// until one rings, and the pass at the end of each interval would cost a
// wake-up (under Wine a round trip to its server) for nothing.
DWORD longest_wait(const run_state& run, const waited_sticks& waited) {
    DWORD max_ms = static_cast<DWORD>(run.poll_interval);
    bool all_ring = !any_lost_or_failing(run) && stick_resting(run);
    for (int i = 0; all_ring && i < waited.count; ++i) all_ring = stick_rings(waited.ids[i]);
    return max_ms < rest_wait_ms && all_ring ? rest_wait_ms : max_ms;
}

// Windows' default timer makes a short wait last about 15.6 ms: the
// short waits, and the waits for work that keeps to the millisecond, hold
// a fine timer while they last. Below the default interval the loop holds
// one for the whole run already.
void hold_fine_timer(run_state& run, bool fine) {
    if (run.poll_interval < default_poll_interval || fine == run.fine_timer_held) return;
    if (fine) {
        begin_fine_timer();
    } else {
        end_fine_timer();
    }
    run.fine_timer_held = fine;
}

}  // namespace

pass_wait begin_wait(run_state& run, const due_work& due, const waited_sticks* also) {
    waited_sticks waited = sticks_to_wait_for(run, also);
    count_rechecks(run, waited.lost_one);
    DWORD max_ms = longest_wait(run, waited);
    bool short_wait = run.rechecks_left > 0 && recheck_after_ms < max_ms;
    if (short_wait) {
        --run.rechecks_left;
        max_ms = recheck_after_ms;
    }
    hold_fine_timer(run, short_wait || (due.pending && due.fine));
    return {waited, now_ms(), max_ms};
}

wait_end wait_on(run_state& run, pass_wait& wait, const due_work& due) {
    DWORD now = now_ms();
    DWORD spent = now - wait.started;
    DWORD limit = spent < wait.max_ms ? wait.max_ms - spent : 0;
    if (due.pending) {
        DWORD due_in = static_cast<LONG>(due.at - now) > 0 ? due.at - now : 0;
        // Its own time, also where the platform would wait on while the
        // sticks rest.
        wake_within(due_in);
        if (due_in < limit) limit = due_in;
    }
    wake_cause cause = wait_for_input(wait.sticks, limit);
    if (cause == wake_cause::files_changed) return wait_end::files_changed;
    run.woken_by_input = cause == wake_cause::joystick_input;
    if (cause == wake_cause::devices_changed) note_device_arrival(run);
    if (cause != wake_cause::timeout) return wait_end::over;
    return due.pending && static_cast<LONG>(now_ms() - due.at) >= 0 ? wait_end::work_due : wait_end::over;
}
