// News of the profiles: one inotify descriptor, for the wait's poll, that
// watches each profile file for a write that ends (IN_CLOSE_WRITE) and each
// folder of profiles for names that come and go (many editors save by
// writing a new file and renaming it over the old one). A write to any other
// file in a profile's folder wakes nothing; a file made, renamed or deleted
// there wakes the wait, which reads its name and waits on.
#pragma once

namespace linux_input {

// The descriptor while something is watched, else -1.
int folder_watch_fd();

// Reads what the watch has to tell: true when a profile was written and
// closed, made, renamed in or out, or deleted, when a watched folder went,
// or when the kernel lost count of the events (all is to be read again
// then).
bool folder_news();

}  // namespace linux_input
