// The Linux platform's sticks alone, on a real kernel: follows every stick
// there is at start and waits for them all in the one wait, as a run that
// follows a stick, a throttle and pedals does, and prints what each wait
// brought, by the sticks' names:
//
//   following Stick, Throttle   the sticks found at start, in id order
//   Stick hat 9000              a stick's first hat moved (hundredths, or
//   Stick hat centred           centred), read after the wait that it ended
//   Throttle gone               its reading failed: it is waited for no more,
//                               and the wait watches the devices (lost_one)
//   Throttle back               a look after a device arrived found it again
//                               by its path, and it is waited for again
//
// After an arrival it rests 300 ms before it looks (stick_rescan), as a
// busy search might: what a stick still there sent meanwhile must be read
// all the same, frame by frame. It runs until a signal ends it.
#include <cstdio>
#include <string>

#include "platform_extras.h"
#include "stick.h"

namespace {

struct followed {
    std::string name, path;
    int id = -1;  // -1 while it is gone
    stick_reading last;
};

followed sticks[max_sticks];
int stick_total = 0;

void say_hat(const followed& s, DWORD hat) {
    if (hat == hat_centred) {
        std::printf("%s hat centred\n", s.name.c_str());
    } else {
        std::printf("%s hat %lu\n", s.name.c_str(), static_cast<unsigned long>(hat));
    }
}

waited_sticks waited() {
    waited_sticks w;
    for (int i = 0; i < stick_total; ++i) {
        if (sticks[i].id < 0) {
            w.lost_one = true;
        } else {
            w.ids[w.count++] = sticks[i].id;
        }
    }
    return w;
}

// Every frame a stick has for us, each of its changes a line.
void read_sticks() {
    for (int i = 0; i < stick_total; ++i) {
        followed& s = sticks[i];
        if (s.id < 0) continue;
        stick_reading now;
        if (!stick_read(s.id, now)) {
            std::printf("%s gone\n", s.name.c_str());
            s.id = -1;
            s.last = stick_reading();
            continue;
        }
        if (now.hat[0] != s.last.hat[0]) say_hat(s, now.hat[0]);
        s.last = now;
    }
}

// New ids for all: each stick by its path, the lost ones too.
void look_again() {
    Sleep(300);
    stick_rescan();
    for (int i = 0; i < stick_total; ++i) {
        followed& s = sticks[i];
        bool was_lost = s.id < 0;
        s.id = -1;
        for (int id = 0; id < stick_count(); ++id) {
            stick_info info;
            if (stick_describe(id, info, false) && info.path == s.path) s.id = id;
        }
        if (s.id < 0) continue;
        stick_open(s.id);
        if (was_lost) std::printf("%s back\n", s.name.c_str());
    }
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (int id = 0; id < stick_count() && stick_total < max_sticks; ++id) {
        stick_info info;
        if (!stick_describe(id, info, false)) continue;
        followed& s = sticks[stick_total++];
        s.name = info.name;
        s.path = info.path;
        s.id = id;
        stick_open(id);
        // From the state it is in now, as a run's first pass takes it.
        stick_read(id, s.last);
    }
    std::string names;
    for (int i = 0; i < stick_total; ++i) names += (i ? ", " : "") + sticks[i].name;
    std::printf("following %s\n", names.c_str());
    for (;;) {
        wake_cause cause = wait_for_input(waited(), 1000);
        if (cause == wake_cause::devices_changed) {
            look_again();
        }
        read_sticks();
    }
}
