#include "folder_watch.h"

#include <sys/inotify.h>

#include <string>
#include <vector>

#include "inotify_events.h"
#include "platform_extras.h"

namespace linux_input {

namespace {

// IN_CLOSE_WRITE rather than IN_MODIFY: a file is read again once its
// writer has closed it, not at each of its writes. A folder that goes
// (IN_IGNORED) rings once more, and is watched no longer.
const unsigned news = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;

int watch_fd = -1;

}  // namespace

int folder_watch_fd() { return watch_fd; }

bool folder_news() {
    if (watch_fd < 0) return false;
    // Every event counts, IN_Q_OVERFLOW too: which files changed is found
    // by reading them again, not from the events.
    return read_inotify_events(watch_fd, [](const inotify_event&) { return true; });
}

}  // namespace linux_input

void watch_folders(const std::vector<std::string>& folders) {
    using linux_input::watch_fd;
    if (watch_fd < 0) watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_fd < 0) return;  // no inotify: a save takes effect at the next start
    for (const std::string& folder : folders)
        inotify_add_watch(watch_fd, folder.empty() ? "." : folder.c_str(), linux_input::news);
}
