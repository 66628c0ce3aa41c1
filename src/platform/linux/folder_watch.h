// News of the profiles: one inotify descriptor, for the wait's poll, that
// watches each profile file for a write that ends (IN_CLOSE_WRITE) and each
// folder of profiles for names that come and go (many editors save by
// writing a new file and renaming it over the old one). A write to any other
// file in a profile's folder wakes nothing; a file made, renamed or deleted
// there wakes the wait, which reads its name and waits on. Each folder above
// a watched one, and a symbolic link on the way, is watched for its own
// going alone; a watched folder that
// went is waited for in the nearest folder above it that is there, for the
// name on the way down made or renamed into it.
#pragma once

namespace linux_input {

// The descriptor while something is watched, else -1.
int folder_watch_fd();

// Reads what the watch has to tell: true when a profile was written and
// closed, made, renamed in or out, or deleted, when a watched folder went
// or came back, or when the kernel lost count of the events (all is to be
// read again then). After the last two every watch is made again, on a
// fresh descriptor, before it answers.
bool folder_news();

}  // namespace linux_input
