// What the loop's wait needs of the focus watch on Windows (focus.cpp):
// whether it must pump messages for the foreground event, and whether one
// came.
#pragma once
#include "platform.h"

// The queue states that end the wait for the foreground event: QS_ALLINPUT
// once the watch is on (out-of-context events come as sent messages), else 0.
DWORD focus_wake_mask();

// true once after the foreground event came (delivered while the wait's
// thread took its messages).
bool take_focus_event();
