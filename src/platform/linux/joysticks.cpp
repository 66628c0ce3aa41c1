// The sticks over evdev: the joystick devices (a hat, or a joystick's
// buttons), numbered from 0, read frame by frame from their events; and the
// wait between two passes, which sleeps in the kernel until one of the
// waited sticks reports.
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "device_watch.h"
#include "handled_signals.h"
#include "hat_devices.h"
#include "input_tables.h"
#include "loop_news.h"
#include "platform/platform_extras.h"
#include "platform/stick.h"

using namespace linux_input;

namespace {

std::vector<hat_device> table;
bool table_built = false;

void build_table() {
    // Only the first look tells of refused devices. A stick plugged in later
    // has its node for a moment before udev grants access to it, and the
    // search for a lost one is quiet anyway: it tries again when udev has
    // changed the node's access rights.
    bool tell = !table_built;
    table = open_hat_devices(tell, std::move(table));
    table_built = true;
}

hat_device* joystick_of(int id) {
    if (!table_built) build_table();
    return id >= 0 && static_cast<std::size_t>(id) < table.size() ? &table[static_cast<std::size_t>(id)] : nullptr;
}

}  // namespace

int stick_count() {
    if (!table_built) build_table();
    return static_cast<int>(table.size());
}

void stick_rescan() {
    // Devices come and go: the ids are handed out afresh only here, so that
    // they stay the same between two calls. The devices still there stay
    // open with what they sent, so that a search for a lost throttle drops
    // nothing of the stick's.
    build_table();
}

bool stick_describe(int id, stick_info& info, bool) {
    hat_device* j = joystick_of(id);
    input_id ids;
    if (!j || ioctl(j->fd, EVIOCGID, &ids) < 0) return false;  // unplugged
    info = stick_info();
    info.name = j->name;
    info.vendor = j->vendor;
    info.product = j->product;
    info.path = j->node;
    info.buttons = static_cast<int>(j->buttons.size());
    info.hats = j->hats;
    // The line start-up shows for each stick holds the joystick service's
    // capability bits; here only the hat's means anything (a stick of
    // buttons alone has none).
    info.service_caps = j->hats ? JOYCAPS_HASPOV : 0;
    return true;
}

// Every device is open from the look that found it, and each wait polls
// the sticks it is given: nothing more to do.
void stick_open(int) {}

bool stick_read(int id, stick_reading& reading) {
    hat_device* j = joystick_of(id);
    // Each reading is the next frame the stick sent, so that none is
    // skipped; with none waiting, whatever the node holds now.
    if (j && !j->frames.queued()) read_events(*j);
    if (!j || (!j->frames.next() && j->gone)) {
        reading = stick_reading();
        return false;
    }
    reading = j->frames.current();
    return true;
}

// The wait reads the stick's node: every change ends it, whatever the
// interval.
bool stick_rings(int) { return true; }

bool stick_answers(int id) {
    hat_device* j = joystick_of(id);
    if (j && !j->frames.queued()) read_events(*j);
    return j && (j->frames.queued() || !j->gone);
}

std::string stick_path_of(const std::string& path) {
    // By the node the path leads to, so that /dev/input/by-id links work.
    char target[PATH_MAX];
    return realpath(path.c_str(), target) ? std::string(target) : std::string();
}

namespace {

bool waiting_for_devices = false;  // the last wait was for a lost stick

// wake_within asked this wait to end by `due_at` (now_ms's clock).
bool due = false;
DWORD due_at = 0;

// What ended a poll of wait_on.
enum class poll_end {
    ready,           // a descriptor of the wait's own is readable or hung up
    signal_handled,  // a stop handler took a signal: the loop sees what it changed
    news_came,       // the focus or a profile's folder changed: `news` says which
    time_is_up,      // wake_within's time, or the wait's own, passed
    failed,          // the poll itself failed
};
wake_cause news = wake_cause::timeout;

// The poll's timeout: until due_at, until `until` (now_ms's clock)
// when `timed`, whichever is first, or none.
int poll_timeout(bool timed, DWORD until) {
    if (!due && !timed) return -1;
    DWORD end = due && (!timed || static_cast<LONG>(due_at - until) < 0) ? due_at : until;
    LONG left = static_cast<LONG>(end - now_ms());
    return left > 0 ? static_cast<int>(left) : 0;
}

// Blocks until one of the first `count` entries of `p` (the wait's own
// descriptors: the sticks, the device watch) is readable or hung up, a
// stop handler has handled a signal, the focus or the profiles' folders
// changed, or the time is up (wake_within's, or `until` when `timed`). `p`
// has room for the signal's and the news' entries after them; on `ready`
// its revents say which.
poll_end wait_on(pollfd* p, int count, bool timed, DWORD until) {
    p[count] = {handled_signal_fd(), POLLIN, 0};
    for (;;) {
        int all = count + 1 + news_fds(p + count + 1);
        int n;
        do {
            n = poll(p, static_cast<nfds_t>(all), poll_timeout(timed, until));
        } while (n < 0 && errno == EINTR);
        if (n == 0 && (due || timed)) return poll_end::time_is_up;
        if (n > 0 && (p[count].revents & POLLIN)) {
            take_handled_signals();
            return poll_end::signal_handled;
        }
        if (n > 0 && (news = news_of(p + count + 1, all - count - 1)) != wake_cause::timeout)
            return poll_end::news_came;
        if (n <= 0) return poll_end::failed;
        for (int i = 0; i < count; ++i)
            if (p[i].revents) return poll_end::ready;
    }
}

// While the stick is lost: asleep until an event node appears or is given
// new access rights.
wake_cause wait_for_devices(DWORD max_ms) {
    int watch = device_watch();
    if (!waiting_for_devices) {
        // Just lost: what came before the watch was read is not in it, so
        // the joysticks are looked through once now.
        waiting_for_devices = true;
        devices_changed_news();
        return wake_cause::devices_changed;
    }
    pollfd p[2 + max_news_fds] = {{watch, POLLIN, 0}};
    for (;;) {
        poll_end end = watch < 0 ? poll_end::failed : wait_on(p, 1, false, 0);
        if (end == poll_end::failed) {
            sleep_ms(max_ms);  // only the search's own clock can tell
            return wake_cause::timeout;
        }
        if (end == poll_end::signal_handled || end == poll_end::time_is_up) return wake_cause::timeout;
        if (end == poll_end::news_came) return news;
        if (devices_changed_news()) return wake_cause::devices_changed;
    }
}

// Whether one of the sticks has a reading to take: a frame queued, or the
// news that it went.
bool one_has_news(hat_device* const* sticks, int count) {
    for (int i = 0; i < count; ++i)
        if (sticks[i]->frames.queued() || sticks[i]->gone) return true;
    return false;
}

// The wait for several sticks, and for the device watch while one is lost:
// every stick's node in the one poll. A stick that is unplugged but not
// yet lost has no node to poll: its readings fail, and the program counts
// them on its clock, so that the wait lasts max_ms at most.
wake_cause wait_for_sticks(const waited_sticks& sticks, DWORD max_ms) {
    if (sticks.lost_one && !waiting_for_devices) return wait_for_devices(max_ms);
    hat_device* polled[max_sticks];
    int count = 0;
    bool timed = false;
    for (int i = 0; i < sticks.count && i < max_sticks; ++i) {
        hat_device* j = joystick_of(sticks.ids[i]);
        if (!j || (j->gone && !j->frames.queued())) {
            timed = true;
        } else {
            polled[count++] = j;
        }
    }
    int watch = sticks.lost_one ? device_watch() : -1;
    if (count == 0 && watch < 0) {
        sleep_ms(max_ms);
        return wake_cause::timeout;
    }
    // Without a watch, the search has only its own clock.
    if (sticks.lost_one && watch < 0) timed = true;
    DWORD until = now_ms() + max_ms;
    pollfd p[max_sticks + 2 + max_news_fds];
    int watch_at = count;
    for (int i = 0; i < count; ++i) p[i] = {polled[i]->fd, POLLIN, 0};
    int waited = count;
    if (watch >= 0) p[waited++] = {watch, POLLIN, 0};
    // No clock at all while every stick is there: a stick at rest sends
    // nothing, and its reading cannot change until it does. Frames without
    // a change (what the kernel did not filter) are read and dropped, and
    // the wait goes on.
    for (;;) {
        if (one_has_news(polled, count)) return wake_cause::joystick_input;
        poll_end end = wait_on(p, waited, timed, until);
        if (end == poll_end::failed) {
            sleep_ms(max_ms);
            return wake_cause::timeout;
        }
        if (end == poll_end::signal_handled || end == poll_end::time_is_up) return wake_cause::timeout;
        if (end == poll_end::news_came) return news;
        for (int i = 0; i < count; ++i) {
            if (!p[i].revents) continue;
            read_events(*polled[i]);
            // A node that hangs up has no more to say, whatever its read
            // gave.
            if ((p[i].revents & (POLLHUP | POLLERR | POLLNVAL)) && !polled[i]->frames.queued()) polled[i]->gone = true;
        }
        if (watch >= 0 && p[watch_at].revents && devices_changed_news()) return wake_cause::devices_changed;
    }
}

}  // namespace

// One wait, as wait_for_input tells.
static wake_cause wait_once(const waited_sticks& sticks, DWORD max_ms) {
    wake_cause pending = pending_news();
    if (pending != wake_cause::timeout) return pending;
    if (sticks.count == 0 && sticks.lost_one) return wait_for_devices(max_ms);
    if (!sticks.lost_one) waiting_for_devices = false;
    return wait_for_sticks(sticks, max_ms);
}

void wake_within(DWORD ms) {
    DWORD at = now_ms() + ms;
    if (!due || static_cast<LONG>(at - due_at) < 0) due_at = at;
    due = true;
}

wake_cause wait_for_input(const waited_sticks& sticks, DWORD max_ms) {
    wake_cause cause = wait_once(sticks, max_ms);
    due = false;  // wake_within counts for one wait
    return cause;
}
