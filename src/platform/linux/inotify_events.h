// Reading an inotify descriptor's events, for the watches of the wait.
#pragma once
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace linux_input {

// Reads every event that the descriptor `fd` (non-blocking) holds now and
// asks `counts` of each whether it is news: true when one was. Every event
// is shown to `counts`, also after one that was news.
template <class Counts>
bool read_inotify_events(int fd, Counts counts) {
    alignas(inotify_event) char buffer[4096];
    bool news = false;
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return news;
        for (ssize_t at = 0; at < n;) {
            const inotify_event& e = *reinterpret_cast<const inotify_event*>(buffer + at);
            news |= counts(e);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e.len);
        }
    }
}

}  // namespace linux_input
