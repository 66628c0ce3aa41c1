#include "interrupt.h"

#include "keyboard.h"
#include "model.h"

int keys_released = 0;

namespace {

// Initialised before main, so that it is ready whichever thread comes first.
struct transition_lock {
    CRITICAL_SECTION section;
    transition_lock() { InitializeCriticalSection(&section); }
} lock;

}  // namespace

void install_interrupt_handler() { call_on_stop(release_on_interrupt); }

int begin_transition() {
    EnterCriticalSection(&lock.section);
    return !keys_released;
}

void end_transition() { LeaveCriticalSection(&lock.section); }

bool release_on_interrupt(stop_cause) {
    // Waits for a transition under way to finish: a few key events at most.
    EnterCriticalSection(&lock.section);
    release_keys();
    keys_released = 1;
    LeaveCriticalSection(&lock.section);
    // Not taken: the next handler, in the end the platform's own, ends the
    // process as it does for this stop.
    return false;
}
