#include "run/pass.h"

#include <utility>

#include "core/model.h"
#include "platform/clock.h"
#include "run/hat_pass.h"
#include "run/interrupt.h"
#include "run/joystick.h"
#include "run/pass_wait.h"
#include "run/press.h"
#include "run/profile_choice.h"
#include "run/saved_switch.h"

namespace {

// A saved profile's reading when it is due: the hats as the last pass read
// them, with the tables that apply now, so that the keys follow the save at
// once, and the stick is not read for it.
void take_saved_profiles(run_state& run) {
    saved_profiles saved = read_saved_profiles(run);
    if (!saved.taken) return;
    if (begin_transition() && switch_to_saved(run, std::move(saved), true)) move_hats(run, false);
    end_transition();
}

// The work that falls due in the wait, as the wait sees it: the earlier of
// a saved profile's reading and a timed press's next key event, the fine
// timer for a timed press.
due_work next_due_work(const run_state& run) {
    due_work due;
    DWORD press_in = 0;
    if (next_press_due(run, press_in)) {
        due.pending = true;
        due.at = now_ms() + press_in;
        due.fine = true;
    }
    DWORD reading_at = 0;
    if (reading_due_at(run, reading_at) && (!due.pending || static_cast<LONG>(reading_at - due.at) < 0)) {
        due.pending = true;
        due.at = reading_at;
    }
    return due;
}

// Waits on through every change to the profiles' folders, each handed to
// reload, until the wait ends or its due work's time comes: true then.
bool wait_until_due(run_state& run, pass_wait& wait) {
    for (;;) {
        wait_end end = wait_on(run, wait, next_due_work(run));
        if (end != wait_end::files_changed) return end == wait_end::work_due;
        note_folder_change(run);
    }
}

}  // namespace

void poll_pass(run_state& run) {
    // A saved profile and the focused program's profile first, so that the
    // reading takes the up buttons and the move the tables of the profile
    // that applies now.
    bool focus_asked = false;
    if (run.following_focus || run.reload_pending) {
        // Read outside the lock, so that a stop lets the keys go meanwhile.
        saved_profiles saved = read_saved_profiles(run);
        if (begin_transition()) {
            switch_to_saved(run, std::move(saved), true);
            focus_asked = follow_focus_unless_resting(run, stick_resting(run));
        }
        end_transition();
    }
    read_sticks(run);
    // The stick moved after a rest that left the focus unasked: asked now,
    // before its first keys, and read with the profile that applies.
    if (!focus_asked && run.following_focus && !stick_resting(run)) {
        if (begin_transition()) follow_focus(run);
        end_transition();
    }
    // What fell due before the reading first: a hat that stayed its
    // long_time has its long press, whatever it does now.
    if (begin_transition()) {
        run_due_presses(run);
        move_hats(run, true);
    }
    end_transition();
}

void take_due_work(run_state& run) {
    if (reload_due(run)) take_saved_profiles(run);
    DWORD in_ms = 0;
    if (next_press_due(run, in_ms) && in_ms == 0) {
        if (begin_transition()) run_due_presses(run);
        end_transition();
    }
}

void wait_between_passes(run_state& run) {
    pass_wait wait = begin_wait(run, next_due_work(run));
    while (wait_until_due(run, wait)) take_due_work(run);
}

void wait_for_joystick(run_state& run, const waited_sticks* also) {
    pass_wait wait = begin_wait(run, next_due_work(run), also);
    wait_until_due(run, wait);
}
