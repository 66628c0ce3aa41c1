// The profiles' folders on Windows, for the loop's wait: one read of each
// folder's changes (ReadDirectoryChangesW) at a time, and one of the
// folder names in the folder above it (or, while it is gone, in the
// nearest one above that is there), whose events the wait waits on beside
// its messages, and the names they give.
#pragma once
#include "platform.h"

// How long a folder rests after a read that named no profile, before the
// next wait reads it again: another file in it written all the time (a
// game's log) ends a wait at most once in this time, or once a pass at
// longer poll intervals, and a save of a profile there is seen that much
// later at most. The wait is not cut for it: that would cost a wake-up.
const DWORD busy_folder_rest_ms = 250;

// Whether any folder is watched.
bool folders_watched();

// At the start of each wait: a read for every folder that has none going
// and is not resting, and for the folder above each. Windows keeps what
// changes between two reads and gives it to the next. true when a read
// could not be started and the folder's watches, made anew, show that it
// went or came back: the wait ends at once, as for a profile.
bool arm_folders();

// The events of the reads going, to wait on, folder_handle_count() of them.
const HANDLE* folder_handles();
DWORD folder_handle_count();

// After handle `index` ended a wait: what that read gave. true when a
// profile changed, when Windows could not tell what did, or when the
// folder went or came back; false for changes to other files alone, after
// which the folder rests, and for other folder names in the folder above.
bool folder_news(DWORD index);
