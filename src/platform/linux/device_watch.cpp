#include "device_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

#include "inotify_events.h"

namespace linux_input {

namespace {

const char input_dir[] = "/dev/input";
const char by_id_dir[] = "/dev/input/by-id";

// A node appears (IN_CREATE), udev gives it its access rights a moment later
// (IN_ATTRIB: mode, owner, the ACL of the logged-in user), and moves its
// links into place (IN_MOVED_TO).
const unsigned news = IN_CREATE | IN_ATTRIB | IN_MOVED_TO;

int watch_fd = -2;  // not made yet
int input_wd = -1;
int by_id_wd = -1;

void watch_by_id() {
    if (by_id_wd < 0) by_id_wd = inotify_add_watch(watch_fd, by_id_dir, news | IN_ONLYDIR);
}

// Event nodes count; joydev's js*, mice and the rest are not what the
// program reads.
bool counts(const inotify_event& e) {
    if (e.mask & IN_Q_OVERFLOW) return true;
    if (e.wd == by_id_wd && (e.mask & IN_IGNORED)) {
        by_id_wd = -1;  // the folder went; it is watched again when it comes back
        return false;
    }
    if (e.wd == by_id_wd) return true;
    if (e.wd != input_wd || !e.len) return false;
    if (std::strcmp(e.name, "by-id") == 0) {
        watch_by_id();
        return true;
    }
    return std::strncmp(e.name, "event", 5) == 0;
}

}  // namespace

int device_watch() {
    if (watch_fd != -2) return watch_fd;
    watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_fd < 0) return watch_fd = -1;
    input_wd = inotify_add_watch(watch_fd, input_dir, news | IN_ONLYDIR);
    if (input_wd < 0) {
        close(watch_fd);
        return watch_fd = -1;
    }
    watch_by_id();
    return watch_fd;
}

bool devices_changed_news() {
    if (device_watch() < 0) return false;
    return read_inotify_events(watch_fd, counts);
}

}  // namespace linux_input
