// The transition lock on Windows: a critical section, since the MinGW-w64
// build's thread model (win32) has no std::mutex.
#include "platform/transition_lock.h"

#include "platform.h"

namespace {

// Made before main, so that it is ready whichever thread comes first.
struct critical_section {
    CRITICAL_SECTION section;
    critical_section() { InitializeCriticalSection(&section); }
} lock;

}  // namespace

void lock_transitions() { EnterCriticalSection(&lock.section); }

void unlock_transitions() { LeaveCriticalSection(&lock.section); }
