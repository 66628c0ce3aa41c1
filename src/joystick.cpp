#include "joystick.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <string>

#include "choice.h"
#include "model.h"
#include "platform_extras.h"
#include "reload.h"
#include "stick.h"

DWORD prev_hat = 65535;
int prev_but = 0;
int joystick_lost = 0;
int joystick_failing = 0;
DWORD failing_since = 0;
DWORD last_search = 0;
bool wait_at_start = false;
DWORD last_arrival = 0;
bool arrival_seen = false;
stick_reading last_reading;
bool reading_changed = false;
bool woken_by_input = false;
int rechecks_left = 0;
bool recheck_timer_held = false;

namespace {

std::string joy_name;  // of the chosen joystick, for the messages

// The hat bit of the joystick service's capabilities, which the line of
// each stick looked at shows after them (whatever they hold).
const unsigned service_hat_bit = 16;

// What the joystick service shows of any stick: its first hat, and buttons
// 1 to 32 (while it counts them all).
const int service_hats = 1;
const int service_buttons = 32;

// The highest up button of the run's profiles: a stick with fewer buttons
// cannot serve them all.
int highest_up_button() {
    int highest = run.applying->button_no;
    for (const loaded_profile& p : run.profiles) highest = std::max(highest, p.settings.button_no);
    return highest;
}

// The highest hat of the run's profiles: only a stick that has it can serve
// them all.
int highest_hat() {
    int highest = run.applying->hat;
    for (const loaded_profile& p : run.profiles) highest = std::max(highest, p.settings.hat);
    return highest;
}

// A stick the rule names, that may have the profile's hat, but whose other
// hats cannot be seen: the joystick service alone reads it.
struct unseen_hat {
    int id = -1;
    std::string name;
};

std::string service_cannot_show(const char* what, int number, int id, const std::string& name) {
    return "Can't read " + std::string(what) + " " + std::to_string(number) + " of joystick " + std::to_string(id) +
           " " + name + ": the joystick service shows only its first hat and buttons 1 to " +
           std::to_string(service_buttons) + ", and no HID device of it was found";
}

// An up button past the stick's last, in the words it has always had.
std::string up_button_too_high(int button) { return "Invalud number of up button " + std::to_string(button); }

void say_service_cannot_show(const char* what, int number, int id, const std::string& name) {
    std::cerr << service_cannot_show(what, number, id, name) << std::endl;
}

stick_info chosen;  // what the chosen stick is, for profiles read while it runs

// The joystick the profile's rule names among those with the profile's hat:
// its id, or -1. `loud` prints the capability line of every device looked
// at, as start-up does. `unseen` names the first stick passed over only
// because the joystick service shows none of its hats past the first.
int find_joystick(bool loud, stick_info& info, unseen_hat& unseen) {
    joystick_choice_rule rule;
    parse_joystick_choice(run.joystick_choice, rule);  // the profile reader accepted it
    bool by_name = rule.kind == joystick_choice_rule::by_name;
    int hat = highest_hat();
    int count = stick_count();
    int matches = 0;
    for (int i = 0; i < count; ++i) {
        if (!stick_describe(i, info, by_name)) continue;
        if (loud) std::cerr << info.service_caps << " " << service_hat_bit << std::endl;
        if (info.hats < 1 || !choice_matches(rule, i, info)) continue;
        if (info.hats < hat) {
            if (info.service_only && unseen.id < 0) unseen = {i, info.name};
            continue;
        }
        if (++matches == rule.nth) return i;
    }
    return -1;
}

// true when the stick's buttons serve the up button of every profile, else
// false after the message.
bool up_buttons_fit(int id, const stick_info& info) {
    if (run.profiles.size() <= 1) {
        if (info.buttons < run.applying->button_no) {
            // No line end: the message has never had one.
            std::cerr << up_button_too_high(run.applying->button_no);
            return false;
        }
    } else {
        for (const loaded_profile& p : run.profiles) {
            if (info.buttons >= p.settings.button_no) continue;
            std::cerr << p.path << ": " << up_button_too_high(p.settings.button_no) << std::endl;
            return false;
        }
    }
    int button = highest_up_button();
    if (info.service_only && button > service_buttons) {
        say_service_cannot_show("button", button, id, info.name);
        return false;
    }
    return true;
}

// The joystick the rule names, quietly, among the devices that answer a
// reading: its id, or -1. A device the rule would take but that lacks the up
// button is not taken, and neither is any after it. A search that takes
// nothing asks every id: Wine's joystick service reads its list of devices
// again only when asked for an id that has none.
int search_joystick(stick_info& info) {
    joystick_choice_rule rule;
    parse_joystick_choice(run.joystick_choice, rule);
    bool by_name = rule.kind == joystick_choice_rule::by_name;
    int hat = highest_hat();
    int button = highest_up_button();
    int count = stick_count();
    int matches = 0;
    bool turned_down = false;
    for (int i = 0; i < count; ++i) {
        if (!stick_describe(i, info, by_name) || turned_down) continue;
        if (info.hats < hat || !choice_matches(rule, i, info)) continue;
        // The buttons first: a device that cannot be taken is not read.
        bool button_unseen = info.service_only && button > service_buttons;
        if (matches + 1 == rule.nth && (info.buttons < button || button_unseen)) {
            turned_down = true;
            continue;
        }
        if (stick_answers(i) && ++matches == rule.nth) return i;
    }
    return -1;
}

void take_joystick(int id, const stick_info& info) {
    follow_stick(id, info);
    run.stick_buttons = info.buttons;
    std::cout << "Found joystick " << id << " " << joy_name << " with " << info.buttons << " buttons and POV"
              << std::endl;
}

// Once a second while the joystick is lost: looks through the joysticks
// again, quietly. 1 when it is back and run.joyid names it.
// Out of line: the pass of a stick that is there stays short.
[[gnu::noinline]] int search_again() {
    DWORD now = GetTickCount();
    // Soon after a device arrived, more often: the service may show it only
    // some time later (Wine's reads its list at most every 2 s).
    bool arrived_lately = arrival_seen && now - last_arrival < search_soon_for_ms;
    if (now - last_search < (arrived_lately ? search_soon_every_ms : search_every_ms)) return 0;
    last_search = now;
    // The ids may be handed out only once: without this a stick plugged back
    // in is never seen.
    stick_rescan();
    stick_info info;
    int id = search_joystick(info);
    if (id < 0) return 0;
    take_joystick(id, info);
    joystick_lost = 0;
    joystick_failing = 0;
    return 1;
}

// --wait with no joystick yet: the state of a lost one, looked for by the
// same rule from now on.
int wait_for_first_joystick() {
    if (run.joystick_choice.empty()) {
        std::cerr << "No joystick with POV yet: waiting for one" << std::endl;
    } else {
        std::cerr << "No joystick " << run.joystick_choice << " with POV yet: waiting for it" << std::endl;
    }
    joystick_lost = 1;
    joystick_failing = 0;
    last_search = GetTickCount();
    return 1;
}

// Counts a failed hat query; a second of them loses the joystick.
void hat_query_failed() {
    DWORD now = GetTickCount();
    if (!joystick_failing) {
        joystick_failing = 1;
        failing_since = now;
        return;
    }
    if (now - failing_since < lost_after_ms) return;
    joystick_lost = 1;
    last_search = now;
    std::cerr << "Lost joystick " << run.joyid << " " << joy_name << ", looking for it again" << std::endl;
}

// The chosen stick's reading; a stick that does not answer reads centred.
void query(stick_reading& reading) {
    if (stick_read(run.joyid, reading)) {
        joystick_failing = 0;
    } else {
        hat_query_failed();
    }
}

}  // namespace

int prepare_joystick() {
    run.joyid = -1;
    chosen = stick_info();
    stick_info info;
    unseen_hat unseen;
    int id = find_joystick(true, info, unseen);
    if (id < 0) {
        // The stick is there: waiting would not show it better.
        if (unseen.id >= 0) {
            say_service_cannot_show("hat", highest_hat(), unseen.id, unseen.name);
            return 0;
        }
        if (wait_at_start) return wait_for_first_joystick();
        if (run.joystick_choice.empty()) {
            std::cerr << "Can't find joysticks with POV!\n" << std::endl;
        } else {
            std::cerr << "Can't find joystick " << run.joystick_choice << " with POV!" << std::endl;
        }
        return 0;
    }
    take_joystick(id, info);
    return up_buttons_fit(id, info) ? 1 : 0;
}

void getstatus(DWORD& hat, int& but) {
    stick_reading reading;
    if (!joystick_lost || search_again()) query(reading);
    hat = reading.hat[run.applying->hat - 1];
    // Numbers past the last button have no bit: they read released.
    int button_no = run.applying->button_no;
    but = button_no > 0 && button_no <= max_buttons && reading.buttons[static_cast<std::size_t>(button_no - 1)];
    reading_changed = reading != last_reading;
    if (reading_changed) last_reading = reading;
    if (!run.applying->print_log) return;
    if (hat == prev_hat && but == prev_but) return;
    if (hat == hat_centred) {
        std::cerr << "Dir  off ";
    } else {
        std::cerr << "Dir " << std::setw(4) << hat / 100 << " ";
    }
    std::cerr << (but ? "up" : "  ") << std::endl;
    prev_hat = hat;
    prev_but = but;
}

void wait_for_joystick() {
    // The joystick service may take in a report some milliseconds after the
    // platform told us of it: until the reading shows a change, read again
    // every recheck_after_ms, a few times.
    if (reading_changed || joystick_lost) {
        rechecks_left = 0;
    } else if (woken_by_input) {
        rechecks_left = recheck_tries;
    }
    DWORD max_ms = static_cast<DWORD>(run.poll_interval);
    bool short_wait = rechecks_left > 0 && recheck_after_ms < max_ms;
    if (short_wait) {
        --rechecks_left;
        max_ms = recheck_after_ms;
    }
    // Windows' default timer makes a short wait last about 15.6 ms: the
    // short waits hold a fine timer while they last. Below the default
    // interval the loop holds one for the whole run already.
    if (run.poll_interval >= default_poll_interval && short_wait != recheck_timer_held) {
        if (short_wait) {
            timeBeginPeriod(1);
        } else {
            timeEndPeriod(1);
        }
        recheck_timer_held = short_wait;
    }
    // A saved profile is read when it is due, however long the stick rests.
    max_ms = reload_wait_limit(max_ms);
    wake_cause cause = wait_for_input(joystick_lost ? -1 : run.joyid, max_ms);
    if (cause == wake_cause::files_changed) note_folder_change();
    woken_by_input = cause == wake_cause::joystick_input;
    if (cause == wake_cause::devices_changed && joystick_lost) {
        last_arrival = GetTickCount();
        arrival_seen = true;
        last_search = last_arrival - search_every_ms;
    }
}

int list_joysticks() {
    int count = stick_count();
    int listed = 0;
    for (int i = 0; i < count; ++i) {
        stick_info info;
        if (!stick_describe(i, info, true)) continue;
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04X:%04X", static_cast<unsigned>(info.vendor),
                      static_cast<unsigned>(info.product));
        std::cout << i << " " << ids << " " << info.buttons << " buttons " << hats_shown(info.hats) << " "
                  << info.name;
        if (!info.other_name.empty() && info.other_name != info.name) std::cout << " (" << info.other_name << ")";
        if (!info.path.empty()) std::cout << " at " << info.path;
        std::cout << std::endl;
        ++listed;
    }
    if (!listed) std::cerr << "No joysticks found" << std::endl;
    return 0;
}

void follow_stick(int id, const stick_info& info) {
    run.joyid = id;
    chosen = info;
    joy_name = info.name;
    stick_open(id);
}

std::string what_the_stick_lacks(const profile_settings& p) {
    if (run.joyid < 0 || chosen.hats < 1) return "";  // none followed yet
    if (chosen.service_only && p.hat > service_hats) return service_cannot_show("hat", p.hat, run.joyid, joy_name);
    if (p.hat > chosen.hats)
        return "Joystick " + std::to_string(run.joyid) + " " + joy_name + " has no hat " + std::to_string(p.hat);
    // The up button only where it was checked at start: --watch shows every
    // button and needs none.
    if (run.stick_buttons >= 0 && p.button_no > run.stick_buttons) return up_button_too_high(p.button_no);
    if (run.stick_buttons >= 0 && chosen.service_only && p.button_no > service_buttons)
        return service_cannot_show("button", p.button_no, run.joyid, joy_name);
    return "";
}

int joystick_by_rule(stick_info& info) {
    unseen_hat unseen;
    int id = find_joystick(false, info, unseen);
    if (id < 0 && unseen.id >= 0) {
        say_service_cannot_show("hat", highest_hat(), unseen.id, unseen.name);
        return -2;
    }
    return id;
}

std::string hats_shown(int hats) {
    // One hat as the list has always shown it.
    if (hats <= 1) return hats ? "POV" : "no POV";
    return std::to_string(hats) + " POVs";
}
