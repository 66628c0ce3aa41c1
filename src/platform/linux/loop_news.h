// What ends the loop's wait besides the stick and the device nodes: the X
// connection (a change of focus) and the profiles' folders (a save). The
// wait adds these descriptors to its poll and asks here what they said.
#pragma once
#include <poll.h>

#include "platform/platform_extras.h"

namespace linux_input {

const int max_news_fds = 2;

// What came with the last news and is still to be told: the wait returns it
// before it polls; timeout for nothing.
wake_cause pending_news();

// Puts the descriptors to wait on into `into` (room for max_news_fds);
// returns how many.
int news_fds(pollfd* into);

// After the poll, on the `count` entries news_fds filled: focus_changed or
// files_changed, or timeout when nothing that counts came (the wait goes on).
wake_cause news_of(const pollfd* from, int count);

}  // namespace linux_input
