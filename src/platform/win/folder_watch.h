// The change notifications of the watched folders (folder_watch.cpp), for
// the loop's wait: it waits on their handles beside its messages.
#pragma once
#include "platform.h"

// The handles to wait on, one a folder, folder_handle_count() of them.
const HANDLE* folder_handles();
DWORD folder_handle_count();

// After handle `index` ended a wait: arms it for the next change.
void rearm_folder(DWORD index);
