// News of the profiles' folders: one inotify descriptor that watches each
// folder (not each file, since many editors save by writing a new file and
// renaming it over the old one), for the wait's poll.
#pragma once

namespace linux_input {

// The descriptor while some folder is watched, else -1.
int folder_watch_fd();

// Reads what the watch has to tell: true when a file was written and
// closed, made, renamed in or out, or deleted in a watched folder, or when
// the kernel lost count of the events (all is to be read again then).
bool folder_news();

}  // namespace linux_input
