// News of joystick devices while the chosen one is lost: an inotify watch
// of /dev/input (and of its by-id links), so that a stick plugged back in
// is looked for at once, and nothing runs while none comes.
#pragma once

namespace linux_input {

// The watch's descriptor, readable when event nodes have appeared or
// changed their access rights; made at the first call. -1 where it cannot
// be made (no /dev/input, no inotify): then only a clock can tell.
int device_watch();

// Reads what the watch has to tell: true when an event node or a by-id
// link appeared or changed (or when the kernel lost count).
bool devices_changed_news();

}  // namespace linux_input
