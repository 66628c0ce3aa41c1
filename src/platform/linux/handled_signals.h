// The loop's news of a signal that a stop handler took: the handler runs
// on the signal thread, and a wait in the loop ends so that the loop sees
// what it changed (a --watch that is to stop, say).
#pragma once

namespace linux_input {

// Readable once a handler has handled a signal and returned; -1 until a
// handler is installed.
int handled_signal_fd();

// Reads the news, so that the descriptor waits again.
void take_handled_signals();

}  // namespace linux_input
