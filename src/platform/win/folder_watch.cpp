// The profiles' folders on Windows: one change notification a folder, for
// files created, renamed, deleted, written or resized in it. The handle
// says only that something changed; the program reads its files again.
#include "folder_watch.h"

#include <vector>

#include "platform_extras.h"

namespace {

std::vector<HANDLE> handles;

}  // namespace

void watch_folders(const std::vector<std::string>& folders) {
    // One wait takes at most MAXIMUM_WAIT_OBJECTS handles, one of which a
    // message wait keeps for itself.
    const DWORD most = MAXIMUM_WAIT_OBJECTS - 1;
    for (const std::string& folder : folders) {
        if (handles.size() == most) break;
        // The paths are in the system's code page, as the command line gave
        // them and as the profiles are opened.
        HANDLE h = FindFirstChangeNotificationA(
            folder.empty() ? "." : folder.c_str(), FALSE,
            FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE);
        // A folder that cannot be watched is read again only at the next
        // start, as before.
        if (h != INVALID_HANDLE_VALUE) handles.push_back(h);
    }
}

const HANDLE* folder_handles() { return handles.data(); }

DWORD folder_handle_count() { return static_cast<DWORD>(handles.size()); }

void rearm_folder(DWORD index) {
    if (index >= handles.size() || FindNextChangeNotification(handles[index])) return;
    // The folder itself went: its handle would stay signalled and end every
    // wait at once.
    FindCloseChangeNotification(handles[index]);
    handles.erase(handles.begin() + index);
}
