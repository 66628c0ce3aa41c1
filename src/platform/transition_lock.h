// The one lock of the program's key transitions: the loop takes it around
// each transition and the stop handler around its release, on threads of
// their own. It is ready before main, whichever thread comes first, and
// like a Windows critical section the thread that holds it may take it
// again. Each platform implements it.
#pragma once

void lock_transitions();
void unlock_transitions();
