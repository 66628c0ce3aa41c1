// The sticks over evdev: the devices that report a hat, numbered from 0,
// read frame by frame from their events; and the wait between two passes,
// which sleeps in the kernel until the chosen stick reports.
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

#include "clock.h"
#include "device_watch.h"
#include "handled_signals.h"
#include "hat_devices.h"
#include "input_tables.h"
#include "loop_news.h"
#include "platform_extras.h"
#include "stick.h"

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
    for (hat_device& d : table) close(d.fd);
    table = open_hat_devices(tell);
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
    // they stay the same between two calls.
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
    // capability bits; here only the hat's means anything (a d-pad of
    // buttons alone has none).
    info.service_caps = j->hats ? JOYCAPS_HASPOV : 0;
    return true;
}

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

// A handler took a signal while the loop waited: the wait ends, so that
// the loop sees what the handler changed.
const short signal_handled = -1;
// The focus or a profile's folder changed: the wait ends with `news`.
const short news_came = -2;
wake_cause news = wake_cause::timeout;
// wake_within asked this wait to end by `due_at` (now_ms's clock).
const short time_is_up = -3;
bool due = false;
DWORD due_at = 0;

// The poll's timeout: none, or what is left until due_at.
int poll_timeout() {
    if (!due) return -1;
    LONG left = static_cast<LONG>(due_at - now_ms());
    return left > 0 ? static_cast<int>(left) : 0;
}

// Blocks until fd is readable or hung up, a console handler has handled a
// signal, or the focus or the profiles' folders changed: fd's poll flags,
// signal_handled, news_came, time_is_up (after wake_within), or 0 when the
// wait itself failed.
short wait_on(int fd) {
    pollfd p[2 + max_news_fds] = {{fd, POLLIN, 0}, {handled_signal_fd(), POLLIN, 0}};
    for (;;) {
        int count = 2 + news_fds(p + 2);
        int n;
        do {
            n = poll(p, static_cast<nfds_t>(count), poll_timeout());
        } while (n < 0 && errno == EINTR);
        if (n == 0 && due) return time_is_up;
        if (n > 0 && (p[1].revents & POLLIN)) {
            take_handled_signals();
            return signal_handled;
        }
        if (n > 0 && (news = news_of(p + 2, count - 2)) != wake_cause::timeout) return news_came;
        if (n <= 0 || p[0].revents) return n > 0 ? p[0].revents : 0;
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
    for (;;) {
        short flags = watch < 0 ? 0 : wait_on(watch);
        if (!flags) {
            sleep_ms(max_ms);  // only the search's own clock can tell
            return wake_cause::timeout;
        }
        if (flags == signal_handled || flags == time_is_up) return wake_cause::timeout;
        if (flags == news_came) return news;
        if (devices_changed_news()) return wake_cause::devices_changed;
    }
}

}  // namespace

// One wait, as wait_for_input tells.
static wake_cause wait_once(int id, DWORD max_ms) {
    wake_cause pending = pending_news();
    if (pending != wake_cause::timeout) return pending;
    if (id < 0) return wait_for_devices(max_ms);
    waiting_for_devices = false;
    hat_device* j = joystick_of(id);
    // Unplugged: its readings fail, and the program counts them on its clock
    // until the stick is lost.
    if (!j || (j->gone && !j->frames.queued())) {
        sleep_ms(max_ms);
        return wake_cause::timeout;
    }
    // No clock at all: a stick at rest sends nothing, and its reading
    // cannot change until it does. Frames without a change (what the kernel
    // did not filter) are read and dropped, and the wait goes on.
    for (;;) {
        if (j->frames.queued() || j->gone) return wake_cause::joystick_input;
        short flags = wait_on(j->fd);
        if (!flags) {
            sleep_ms(max_ms);
            return wake_cause::timeout;
        }
        if (flags == signal_handled || flags == time_is_up) return wake_cause::timeout;
        if (flags == news_came) return news;
        read_events(*j);
        // A node that hangs up has no more to say, whatever its read gave.
        if ((flags & (POLLHUP | POLLERR | POLLNVAL)) && !j->frames.queued()) j->gone = true;
    }
}

void wake_within(DWORD ms) {
    due = true;
    due_at = now_ms() + ms;
}

wake_cause wait_for_input(const waited_sticks& sticks, DWORD max_ms) {
    wake_cause cause = wait_once(sticks.count && !sticks.lost_one ? sticks.ids[0] : -1, max_ms);
    due = false;  // wake_within counts for one wait
    return cause;
}
