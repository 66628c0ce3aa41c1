#include "run/interrupt.h"

#include "run/keyboard.h"
#include "run/press.h"
#include "core/model.h"
#include "platform/transition_lock.h"

bool keys_released = false;

namespace {

run_state* interrupted_run = nullptr;  // the run whose keys the handler lets go

}  // namespace

void install_interrupt_handler(run_state& run) {
    interrupted_run = &run;
    call_on_stop(release_on_interrupt);
}

bool begin_transition() {
    lock_transitions();
    return !keys_released;
}

void end_transition() { unlock_transitions(); }

bool release_on_interrupt(stop_cause) {
    // Waits for a transition under way to finish: a few key events at most.
    lock_transitions();
    if (interrupted_run) release_keys(*interrupted_run);
    keys_released = true;
    unlock_transitions();
    // Not taken: the next handler, in the end the platform's own, ends the
    // process as it does for this stop.
    return false;
}
