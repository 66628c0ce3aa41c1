// The transition lock off Windows, for the Linux program and the tests'
// stand-in alike: a recursive mutex, which may be taken again by the thread
// that holds it as a Windows critical section may. Made before main.
#include "platform/transition_lock.h"

#include <mutex>

namespace {

std::recursive_mutex lock;

}  // namespace

void lock_transitions() { lock.lock(); }

void unlock_transitions() { lock.unlock(); }
