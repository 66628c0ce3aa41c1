#include "run/discovery.h"

#include <iostream>
#include <string>

#include "core/model.h"
#include "platform/clock.h"
#include "platform/shown_text.h"
#include "platform/stick.h"
#include "run/stick_messages.h"
#include "run/stick_needs.h"
#include "run/stick_search.h"

namespace {

// A message on a line of its own on standard error.
void say(const std::string& line) { std::cerr << shown_text(line) << std::endl; }

// true when the stick's buttons serve the up button of every hat whose up
// button is on stick `k`, else false after the message.
bool up_buttons_fit(const run_state& run, int k, int id, const stick_info& info) {
    // The first hat whose up button the stick lacks, with its file when
    // there are several profiles.
    const hat_settings* refused = nullptr;
    std::string file;
    each_button_of(run, k, [&](const hat_settings& h, const std::string& path) {
        if (refused || info.buttons >= h.button_no) return;
        refused = &h;
        if (run.profiles.size() > 1) file = path + ": ";
    });
    if (refused) {
        for (const std::string& line : up_button_too_high_at_start(file, id, info, *refused)) say(line);
        return false;
    }
    int button = needs_of(run, k).button();
    if (service_hides_button(info, button)) {
        say(service_cannot_show_asked(run, k, stick_part::button, button, id, info.name));
        return false;
    }
    return true;
}

// The stick the rule names is there without a POV: the hint of what to
// write instead, when a hat on it reads one.
void say_no_pov_hint(const run_state& run, int k, const passed_over_sticks& passed) {
    if (passed.no_pov_id < 0) return;
    std::string hint = no_pov_hint(run, k, passed.no_pov_id, passed.no_pov_name);
    if (!hint.empty()) say(hint);
}

// No joystick fits followed stick `k`: the message (`at_start`: any stick
// with the hat, with the empty line after it that the e2e cases hold byte
// for byte), and the hint of a stick the rule names that has no POV.
void say_none_fits(const run_state& run, int k, bool at_start, const passed_over_sticks& passed) {
    bool empty_line = at_start && run.sticks[k].rule.value.empty();
    std::cerr << shown_text(no_joystick_found(run, k)) << (empty_line ? "\n" : "") << std::endl;
    say_no_pov_hint(run, k, passed);
}

// The stick the rule names may have the hat, but the joystick service shows
// only its first.
void say_hat_unseen(const run_state& run, int k, const passed_over_sticks& passed) {
    say(service_cannot_show_asked(run, k, stick_part::hat, needs_of(run, k).hat, passed.hat_unseen_id,
                                  passed.hat_unseen_name));
}

// The stick the rule names is there but cannot serve the hats on it, and
// waiting would not change that: the joystick service alone shows it and
// not the hat, or it has too few buttons for them (unless
// `another_may_come`, a rule that takes the first that has them). true
// after saying so.
bool said_stick_cannot_serve(const run_state& run, int k, const passed_over_sticks& passed, bool another_may_come) {
    if (passed.hat_unseen_id >= 0) {
        say_hat_unseen(run, k, passed);
        return true;
    }
    if (passed.short_of_buttons.empty() || another_may_come) return false;
    say(passed.short_of_buttons);
    return true;
}

// --wait with no joystick yet: the state of a lost one, looked for by the
// same rule from now on.
void wait_for_first_joystick(run_state& run, int k) {
    say(waiting_for_joystick(run, k));
    followed_stick& stick = run.sticks[k];
    stick.lost = true;
    stick.failing = false;
    stick.last_search = now_ms();
}

// Chooses stick `k` by its rule, as prepare_joystick tells. `loud`: the
// capability line of each device looked at.
bool prepare_stick(run_state& run, int k, bool loud) {
    followed_stick& stick = run.sticks[k];
    stick.joyid = -1;
    stick.info = stick_info();
    stick_info info;
    passed_over_sticks passed;
    search_way way = quiet_choice;
    way.loud = loud;
    int id = search_sticks(run, k, way, info, passed);
    if (id < 0 && passed.taken_id >= 0 && !stick.rule.value.empty()) {
        // Two rules of the profiles name one stick: each device serves one.
        say(both_name_one_stick(run, passed.taken_by, k, passed.taken_id));
        return false;
    }
    if (id < 0) {
        // With --wait a rule that takes the first with the buttons may yet
        // find another.
        bool another_may_come = run.wait_at_start && stick.rule.value.empty();
        if (said_stick_cannot_serve(run, k, passed, another_may_come)) return false;
        if (run.wait_at_start) {
            wait_for_first_joystick(run, k);
            say_no_pov_hint(run, k, passed);
            return true;
        }
        say_none_fits(run, k, true, passed);
        return false;
    }
    take_found_stick(run, k, id, info);
    return up_buttons_fit(run, k, id, info);
}

}  // namespace

int choosing_order(const run_state& run, int (&order)[max_sticks]) {
    int count = 0;
    for (bool named : {true, false})
        for (int k = 0; k < run.followed_count; ++k)
            if (run.sticks[k].rule.value.empty() != named) order[count++] = k;
    return count;
}

int prepare_joystick(run_state& run) {
    return choose_each_stick(run, [&](int k, bool first) { return prepare_stick(run, k, first); }) ? 1 : 0;
}

int joystick_by_rule(const run_state& run, int k, stick_info& info) {
    passed_over_sticks passed;
    int id = search_sticks(run, k, quiet_choice, info, passed);
    if (id >= 0) return id;
    if (said_stick_cannot_serve(run, k, passed, false)) return -2;
    say_none_fits(run, k, false, passed);
    return -1;
}

void follow_stick(run_state& run, int k, int id, const stick_info& info) {
    run.sticks[k].joyid = id;
    run.sticks[k].info = info;
    stick_open(id);
}

int search_joystick(const run_state& run, int k, stick_info& info, std::string& passed_over) {
    passed_over_sticks passed;
    int id = search_sticks(run, k, after_unplug, info, passed);
    passed_over = passed.short_of_buttons;
    return id;
}

void take_found_stick(run_state& run, int k, int id, const stick_info& info) {
    follow_stick(run, k, id, info);
    run.sticks[k].up_button_checked = true;
    std::cout << shown_text(found_joystick(id, info)) << std::endl;
}
