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
#include "run/reload.h"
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
// arrived): looks through the joysticks again, quietly. 1 when it is back
// and its joyid names it. Out of line: the pass of a stick that is there
// stays short.
[[gnu::noinline]] int search_again(run_state& run, int k) {
    followed_stick& stick = run.sticks[k];
    DWORD now = now_ms();
    // Soon after a device arrived, more often: the service may show it only
    // some time later (Wine's reads its list at most every 2 s).
    bool arrived_lately = stick.arrival_seen && now - stick.last_arrival < search_soon_for_ms;
    if (now - stick.last_search < (arrived_lately ? search_soon_every_ms : search_every_ms)) return 0;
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
    if (id < 0) return 0;
    take_joystick(run, k, id, info);
    stick.lost = false;
    stick.failing = false;
    return 1;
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

// Whether a stick is lost or its readings fail: the wait must not outlast
// the interval then.
bool any_lost_or_failing(run_state& run) {
    for (int k = 0; k < run.followed_count; ++k)
        if (!stick_answers(run, k)) return true;
    return false;
}

}  // namespace

bool stick_resting(run_state& run) {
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

pass_wait begin_wait(run_state& run, const waited_sticks* also) {
    // The joystick service may take in a report some milliseconds after the
    // platform told us of it: until the reading shows a change, read again
    // every recheck_after_ms, a few times.
    waited_sticks waited;
    bool changed = false;
    for (int k = 0; k < run.followed_count; ++k) {
        const followed_stick& stick = run.sticks[k];
        changed = changed || stick.reading_changed;
        if (stick.lost) {
            waited.lost_one = true;
        } else {
            waited.ids[waited.count++] = stick.joyid;
        }
    }
    for (int i = 0; also && i < also->count && waited.count < max_sticks; ++i) waited.ids[waited.count++] = also->ids[i];
    if (changed || waited.lost_one) {
        run.rechecks_left = 0;
    } else if (run.woken_by_input) {
        run.rechecks_left = recheck_tries;
    }
    DWORD max_ms = static_cast<DWORD>(run.poll_interval);
    // Sticks that rest and ring at every change have nothing new to read
    // until one rings: the pass at the end of each interval would cost a
    // wake-up (under Wine a round trip to its server) for nothing.
    bool all_ring = !any_lost_or_failing(run) && stick_resting(run);
    for (int i = 0; all_ring && i < waited.count; ++i) all_ring = stick_rings(waited.ids[i]);
    if (max_ms < rest_wait_ms && all_ring) max_ms = rest_wait_ms;
    bool short_wait = run.rechecks_left > 0 && recheck_after_ms < max_ms;
    if (short_wait) {
        --run.rechecks_left;
        max_ms = recheck_after_ms;
    }
    // Windows' default timer makes a short wait last about 15.6 ms: the
    // short waits, and the waits for a timed press, hold a fine timer while
    // they last. Below the default interval the loop holds one for the
    // whole run already.
    DWORD press_in = 0;
    bool fine = short_wait || next_press_due(run, press_in);
    if (run.poll_interval >= default_poll_interval && fine != run.fine_timer_held) {
        if (fine) {
            begin_fine_timer();
        } else {
            end_fine_timer();
        }
        run.fine_timer_held = fine;
    }
    return {waited, now_ms(), max_ms};
}

bool wait_on(run_state& run, pass_wait& wait) {
    // A saved profile is read when it is due, however long the stick rests,
    // and a timed press's next key event is sent when it is due. That is
    // the caller's work alone: it does it and waits on for the rest of the
    // interval, and no pass reads the stick for them.
    wake_cause cause;
    DWORD press_in = 0;
    for (;;) {
        DWORD spent = now_ms() - wait.started;
        DWORD limit = spent < wait.max_ms ? wait.max_ms - spent : 0;
        if (next_press_due(run, press_in)) {
            // Its own time, also where the platform would wait on while the
            // stick rests.
            wake_within(press_in);
            if (press_in < limit) limit = press_in;
        }
        cause = wait_for_input(wait.sticks, reload_wait_limit(run, limit));
        if (cause != wake_cause::files_changed) break;
        note_folder_change(run);
    }
    run.woken_by_input = cause == wake_cause::joystick_input;
    if (cause == wake_cause::devices_changed) {
        DWORD now = now_ms();
        for (int k = 0; k < run.followed_count; ++k) {
            followed_stick& stick = run.sticks[k];
            if (!stick.lost) continue;
            stick.last_arrival = now;
            stick.arrival_seen = true;
            stick.last_search = now - search_every_ms;
        }
    }
    if (cause != wake_cause::timeout) return false;
    return reload_due(run) || (next_press_due(run, press_in) && press_in == 0);
}

void wait_for_joystick(run_state& run, const waited_sticks* also) {
    pass_wait wait = begin_wait(run, also);
    wait_on(run, wait);
}
