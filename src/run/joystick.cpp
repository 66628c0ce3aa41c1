#include "run/joystick.h"

#include <iostream>
#include <string>

#include "platform/clock.h"
#include "run/console_window.h"
#include "run/discovery.h"
#include "run/press.h"
#include "core/model.h"
#include "platform/shown_text.h"
#include "platform/platform_extras.h"
#include "platform/stick.h"

namespace {

// Whether `a` and `b` describe the same device: by its path where sticks
// have one, else by its ids and name.
bool same_device(const stick_info& a, const stick_info& b) {
    if (!a.path.empty() || !b.path.empty()) return a.path == b.path;
    return a.vendor == b.vendor && a.product == b.product && a.name == b.name;
}

// After the ids were handed out afresh: each stick that is not lost, at
// its id now, and followed again.
void find_followed_again(run_state& run, int searching) {
    for (int k = 0; k < run.followed_count; ++k) {
        followed_stick& stick = run.sticks[k];
        if (k == searching || stick.lost || stick.joyid < 0) continue;
        stick_info info;
        if (!stick_describe(stick.joyid, info, false) || !same_device(info, stick.info)) {
            int count = stick_count();
            for (int id = 0; id < count; ++id) {
                if (stick_describe(id, info, false) && same_device(info, stick.info)) {
                    stick.joyid = id;
                    break;
                }
            }
        }
        // Not found: its readings fail, and it is lost as any unplugged one.
        stick_open(stick.joyid);
    }
}

// At each pass while stick `k` is lost, and at most every search_every_ms
// (every search_soon_every_ms for search_soon_for_ms after a joystick device
// arrived): looks through the joysticks again, quietly. true when it is
// back and its joyid names it. Out of line: the pass of a stick that is
// there stays short.
[[gnu::noinline]] bool search_again(run_state& run, int k) {
    followed_stick& stick = run.sticks[k];
    DWORD now = now_ms();
    // Soon after a device arrived, more often: the service may show it only
    // some time later (Wine's reads its list at most every 2 s).
    bool arrived_lately = stick.arrival_seen && now - stick.last_arrival < search_soon_for_ms;
    if (now - stick.last_search < (arrived_lately ? search_soon_every_ms : search_every_ms)) return false;
    stick.last_search = now;
    // The ids may be handed out only once: without this a stick plugged back
    // in is never seen.
    stick_rescan();
    find_followed_again(run, k);
    stick_info info;
    std::string passed_over;
    int id = search_joystick(run, k, info, passed_over);
    // A stick that came but lacks the up button says why, once, rather than
    // leaving the player to wait for nothing.
    if (!passed_over.empty() && passed_over != stick.passed_over)
        std::cerr << shown_text(passed_over) << "; not taken, still looking" << std::endl;
    stick.passed_over = passed_over;
    if (id < 0) return false;
    take_found_stick(run, k, id, info);
    stick.lost = false;
    stick.failing = false;
    return true;
}

// Counts a failed hat query; a second of them loses the joystick.
void hat_query_failed(run_state& run, followed_stick& stick) {
    DWORD now = now_ms();
    if (!stick.failing) {
        stick.failing = true;
        stick.went_away = true;
        stick.failing_since = now;
        return;
    }
    if (now - stick.failing_since < lost_after_ms) return;
    stick.lost = true;
    stick.last_search = now;
    std::cerr << "Lost joystick " << stick.joyid << " " << shown_text(stick.info.name) << ", looking for it again"
              << std::endl;
    show_news(window_news::stick_lost, run.own_console);
}

// The stick's reading; a stick that does not answer reads centred.
void query(run_state& run, followed_stick& stick, stick_reading& reading) {
    if (stick_read(stick.joyid, reading)) {
        stick.failing = false;
    } else {
        hat_query_failed(run, stick);
    }
}

}  // namespace

bool any_lost_or_failing(const run_state& run) {
    for (int k = 0; k < run.followed_count; ++k)
        if (!stick_answers(run, k)) return true;
    return false;
}

bool stick_resting(const run_state& run) {
    for (int i = 0; i < max_profile_hats; ++i) {
        const hat_hold& hold = run.holds[i];
        if (hold.state != 0 || !hold.held_names.empty() || hat_presses_pending(run, i)) return false;
    }
    for (int k = 0; k < run.followed_count; ++k)
        if (run.sticks[k].last_reading != stick_reading()) return false;
    return true;
}

void read_sticks(run_state& run) {
    for (int k = 0; k < run.followed_count; ++k) {
        followed_stick& stick = run.sticks[k];
        stick_reading reading;
        if (!stick.lost || search_again(run, k)) query(run, stick, reading);
        stick.reading_changed = reading != stick.last_reading;
        if (stick.reading_changed) stick.last_reading = reading;
    }
}

void note_device_arrival(run_state& run) {
    DWORD now = now_ms();
    for (int k = 0; k < run.followed_count; ++k) {
        followed_stick& stick = run.sticks[k];
        if (!stick.lost) continue;
        stick.last_arrival = now;
        stick.arrival_seen = true;
        stick.last_search = now - search_every_ms;
    }
}
