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

run_state* interrupted_run = nullptr;  // the run whose keys the handler lets go

}  // namespace

void install_interrupt_handler(run_state& run) {
    interrupted_run = &run;
    SetConsoleCtrlHandler(release_on_interrupt, TRUE);
}

int begin_transition() {
    EnterCriticalSection(&lock.section);
    return !keys_released;
}

void end_transition() { LeaveCriticalSection(&lock.section); }

BOOL WINAPI release_on_interrupt(DWORD) {
    // Waits for a transition under way to finish: a few key events at most.
    EnterCriticalSection(&lock.section);
    if (interrupted_run) release_keys(*interrupted_run);
    keys_released = 1;
    LeaveCriticalSection(&lock.section);
    // Not handled: the next handler, in the end the platform's own, ends
    // the process as it does for this event.
    return FALSE;
}
