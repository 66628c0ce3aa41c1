// The platform's sticks alone, on a real stack (evdev in the VM, Wine's own
// joystick stack): follows every stick there is at start and waits for them
// all in the one wait, as a run that follows a stick, a throttle and pedals
// does, and prints what each wait brought, by the sticks' names (the
// device's own where the system has another for it):
//
//   following Stick, Throttle   the sticks found at start, in id order
//   Stick hat 9000              a stick's first hat moved (hundredths, or
//   Stick hat centred           centred), read after the wait that it ended
//   Throttle hat 2 27000        another of its hats moved
//   Throttle gone               its reading failed: it is waited for no more,
//                               and the wait watches the devices (lost_one)
//   Throttle back               a look found it again (by its path, where
//                               sticks have one, else by its ids and name),
//                               and it is waited for again
//   Stick button 1              its button 1 went down: the probe ends
//
// While one is lost it looks after every arrival and every wait that ends
// with nothing (the joystick service may list a stick only some time after
// it came); it rests 300 ms before it looks (stick_rescan), as a busy
// search might: what a stick still there sent meanwhile must be read all
// the same, frame by frame. It runs until a stick's button 1 or a signal
// ends it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/platform_extras.h"
#include "platform/stick.h"

namespace {

struct followed {
    std::string name;
    stick_info info;  // as it was found at start
    int id = -1;      // -1 while it is gone
    stick_reading last;
};

bool same_stick(const stick_info& a, const stick_info& b) {
    if (!a.path.empty() || !b.path.empty()) return a.path == b.path;
    return a.vendor == b.vendor && a.product == b.product && a.name == b.name && a.other_name == b.other_name;
}

followed sticks[max_sticks];
int stick_total = 0;

void say_hat(const followed& s, int n, DWORD hat) {
    std::string which = n == 0 ? "hat" : "hat " + std::to_string(n + 1);
    if (hat == hat_centred) {
        std::printf("%s %s centred\n", s.name.c_str(), which.c_str());
    } else {
        std::printf("%s %s %lu\n", s.name.c_str(), which.c_str(), static_cast<unsigned long>(hat));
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
        for (int n = 0; n < max_hats; ++n)
            if (now.hat[n] != s.last.hat[n]) say_hat(s, n, now.hat[n]);
        if (now.buttons[0] && !s.last.buttons[0]) {
            std::printf("%s button 1\n", s.name.c_str());
            std::exit(0);
        }
        s.last = now;
    }
}

// New ids for all: each stick found again, the lost ones too.
void look_again() {
    sleep_ms(300);
    stick_rescan();
    for (int i = 0; i < stick_total; ++i) {
        followed& s = sticks[i];
        bool was_lost = s.id < 0;
        s.id = -1;
        for (int id = 0; id < stick_count(); ++id) {
            stick_info info;
            // The joystick service may list a stick that went a while
            // longer: only one that answers counts.
            if (stick_describe(id, info, true) && same_stick(info, s.info) && stick_answers(id)) s.id = id;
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
        if (!stick_describe(id, info, true)) continue;
        followed& s = sticks[stick_total++];
        s.name = info.other_name.empty() ? info.name : info.other_name;
        s.info = info;
        s.id = id;
        stick_open(id);
        // From the state it is in now, as a run's first pass takes it.
        stick_read(id, s.last);
    }
    std::string names;
    for (int i = 0; i < stick_total; ++i) names += (i ? ", " : "") + sticks[i].name;
    std::printf("following %s\n", names.c_str());
    for (;;) {
        waited_sticks now = waited();
        wake_cause cause = wait_for_input(now, 1000);
        if (now.lost_one && (cause == wake_cause::devices_changed || cause == wake_cause::timeout)) look_again();
        read_sticks();
    }
}
