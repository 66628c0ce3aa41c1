// The profiles' folders on Windows, for the loop's wait: one read of each
// folder's changes (ReadDirectoryChangesW) at a time, whose event the wait
// waits on beside its messages, and the names it gives.
#pragma once
#include "platform.h"

// At the start of each wait: a read for every folder that has none going.
// Windows keeps what changes between two reads and gives it to the next.
void arm_folders();

// The events of the reads going, to wait on, folder_handle_count() of them.
const HANDLE* folder_handles();
DWORD folder_handle_count();

// After handle `index` ended a wait: what that read gave. true when a
// profile changed, or when Windows could not tell what did; false for
// changes to other files alone. Either way its folder is read again from
// the next wait on, so that a folder where another file is written all the
// time ends at most one wait of each.
bool folder_news(DWORD index);
