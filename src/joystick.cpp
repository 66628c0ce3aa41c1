#include "joystick.h"

#include <iomanip>
#include <iostream>
#include <string>

#include "button_hat.h"
#include "console_window.h"
#include "discovery.h"
#include "model.h"
#include "platform_extras.h"
#include "reload.h"
#include "stick.h"

namespace {

// Once a second while the joystick is lost: looks through the joysticks
// again, quietly. 1 when it is back and run.stick.joyid names it.
// Out of line: the pass of a stick that is there stays short.
[[gnu::noinline]] int search_again() {
    DWORD now = GetTickCount();
    // Soon after a device arrived, more often: the service may show it only
    // some time later (Wine's reads its list at most every 2 s).
    bool arrived_lately = run.stick.arrival_seen && now - run.stick.last_arrival < search_soon_for_ms;
    if (now - run.stick.last_search < (arrived_lately ? search_soon_every_ms : search_every_ms)) return 0;
    run.stick.last_search = now;
    // The ids may be handed out only once: without this a stick plugged back
    // in is never seen.
    stick_rescan();
    stick_info info;
    std::string passed_over;
    int id = search_joystick(info, passed_over);
    // A stick that came but lacks the up button says why, once, rather than
    // leaving the player to wait for nothing.
    if (!passed_over.empty() && passed_over != run.stick.passed_over)
        std::cerr << passed_over << "; not taken, still looking" << std::endl;
    run.stick.passed_over = passed_over;
    if (id < 0) return 0;
    take_joystick(id, info);
    run.stick.lost = false;
    run.stick.failing = false;
    return 1;
}

// Counts a failed hat query; a second of them loses the joystick.
void hat_query_failed() {
    DWORD now = GetTickCount();
    if (!run.stick.failing) {
        run.stick.failing = true;
        run.stick.failing_since = now;
        return;
    }
    if (now - run.stick.failing_since < lost_after_ms) return;
    run.stick.lost = true;
    run.stick.last_search = now;
    std::cerr << "Lost joystick " << run.stick.joyid << " " << run.stick.info.name << ", looking for it again"
              << std::endl;
    show_news(window_news::stick_lost, run.own_console);
}

// The chosen stick's reading; a stick that does not answer reads centred.
void query(stick_reading& reading) {
    if (stick_read(run.stick.joyid, reading)) {
        run.stick.failing = false;
    } else {
        hat_query_failed();
    }
}

}  // namespace

void profile_reading(DWORD& hat, int& but) {
    const profile_settings& p = *run.applying;
    const stick_reading& reading = run.stick.last_reading;
    hat = p.hat > 0 ? reading.hat[p.hat - 1] : button_hat_reading(reading.buttons, p.hat_buttons);
    // Numbers past the last button have no bit: they read released.
    int button_no = p.button_no;
    but = button_no > 0 && button_no <= max_buttons && reading.buttons[static_cast<std::size_t>(button_no - 1)];
}

bool stick_resting() { return run.state == 0 && run.stick.last_reading == stick_reading(); }

void getstatus(DWORD& hat, int& but) {
    stick_reading reading;
    if (!run.stick.lost || search_again()) query(reading);
    run.stick.reading_changed = reading != run.stick.last_reading;
    if (run.stick.reading_changed) run.stick.last_reading = reading;
    profile_reading(hat, but);
    if (!run.applying->print_log) return;
    if (hat == run.stick.prev_hat && but == run.stick.prev_but) return;
    if (hat == hat_centred) {
        std::cerr << "Dir  off ";
    } else {
        std::cerr << "Dir " << std::setw(4) << hat / 100 << " ";
    }
    std::cerr << (but ? "up" : "  ") << std::endl;
    run.stick.prev_hat = hat;
    run.stick.prev_but = but;
}

void wait_for_joystick(void (*reload)()) {
    // The joystick service may take in a report some milliseconds after the
    // platform told us of it: until the reading shows a change, read again
    // every recheck_after_ms, a few times.
    if (run.stick.reading_changed || run.stick.lost) {
        run.stick.rechecks_left = 0;
    } else if (run.stick.woken_by_input) {
        run.stick.rechecks_left = recheck_tries;
    }
    DWORD max_ms = static_cast<DWORD>(run.poll_interval);
    // A stick that rests and rings at every change has nothing new to read
    // until it rings: the pass at the end of each interval would cost a
    // wake-up (under Wine a round trip to its server) for nothing.
    if (!run.stick.lost && !run.stick.failing && max_ms < rest_wait_ms && stick_resting() &&
        stick_rings(run.stick.joyid))
        max_ms = rest_wait_ms;
    bool short_wait = run.stick.rechecks_left > 0 && recheck_after_ms < max_ms;
    if (short_wait) {
        --run.stick.rechecks_left;
        max_ms = recheck_after_ms;
    }
    // Windows' default timer makes a short wait last about 15.6 ms: the
    // short waits hold a fine timer while they last. Below the default
    // interval the loop holds one for the whole run already.
    if (run.poll_interval >= default_poll_interval && short_wait != run.stick.recheck_timer_held) {
        if (short_wait) {
            timeBeginPeriod(1);
        } else {
            timeEndPeriod(1);
        }
        run.stick.recheck_timer_held = short_wait;
    }
    // A saved profile is read when it is due, however long the stick rests.
    // Its change and its reading are the reload's work alone: the wait goes
    // on for the rest of the interval, and no pass reads the stick for them.
    waited_sticks sticks;
    if (run.stick.lost) {
        sticks.lost_one = true;
    } else {
        sticks.count = 1;
        sticks.ids[0] = run.stick.joyid;
    }
    DWORD started = GetTickCount();
    wake_cause cause;
    for (;;) {
        DWORD spent = GetTickCount() - started;
        cause = wait_for_input(sticks, reload_wait_limit(spent < max_ms ? max_ms - spent : 0));
        if (cause == wake_cause::files_changed) {
            note_folder_change();
            continue;
        }
        if (cause != wake_cause::timeout || !reload_due() || !reload) break;
        reload();
    }
    run.stick.woken_by_input = cause == wake_cause::joystick_input;
    if (cause == wake_cause::devices_changed && run.stick.lost) {
        run.stick.last_arrival = GetTickCount();
        run.stick.arrival_seen = true;
        run.stick.last_search = run.stick.last_arrival - search_every_ms;
    }
}
