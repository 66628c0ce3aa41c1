#include "loop_news.h"

#include "folder_watch.h"
#include "x_focus.h"

namespace linux_input {

namespace {

bool focus_pending = false;  // a change of focus came with a save

}  // namespace

wake_cause pending_news() {
    if (!focus_pending) return wake_cause::timeout;
    focus_pending = false;
    return wake_cause::focus_changed;
}

int news_fds(pollfd* into) {
    int n = 0;
    for (int fd : {linux_x::focus_fd(), folder_watch_fd()})
        if (fd >= 0) into[n++] = {fd, POLLIN, 0};
    return n;
}

wake_cause news_of(const pollfd* from, int count) {
    bool focus = false, files = false;
    for (int i = 0; i < count; ++i) {
        if (!from[i].revents) continue;
        // Each is read whatever the other said, so that neither stays
        // readable and wakes the next wait for nothing.
        if (from[i].fd == linux_x::focus_fd()) focus |= linux_x::focus_news();
        if (from[i].fd == folder_watch_fd()) files |= folder_news();
    }
    // A save and a change of focus in one wait: the files first, since the
    // profiles they hold decide what the focus means; the next wait tells
    // of the focus at once.
    if (files) {
        focus_pending |= focus;
        return wake_cause::files_changed;
    }
    return focus ? wake_cause::focus_changed : wake_cause::timeout;
}

}  // namespace linux_input
