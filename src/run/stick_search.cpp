#include "run/stick_search.h"

#include <algorithm>
#include <iostream>

#include "core/model.h"
#include "platform/stick.h"
#include "profile/joystick_rule.h"
#include "run/stick_messages.h"
#include "run/stick_needs.h"

namespace {

// The hat bit of the joystick service's capabilities, which the line of
// each stick looked at shows after them (whatever they hold).
const unsigned service_hat_bit = 16;

}  // namespace

int taken_by_another(const run_state& run, int k, int id) {
    for (int j = 0; j < run.followed_count; ++j)
        if (j != k && run.sticks[j].joyid == id && !run.sticks[j].lost) return j;
    return -1;
}

// A search that takes nothing asks every id, also past a stick it turned
// down: Wine's joystick service reads its list of devices again only when
// asked for an id that has none.
int search_sticks(const run_state& run, int k, const search_way& way, stick_info& info, passed_over_sticks& passed) {
    passed = passed_over_sticks();
    const joystick_choice_rule& rule = run.sticks[k].rule;
    bool by_name = rule.kind == joystick_choice_rule::by_name;
    stick_needs needs = needs_of(run, k);
    if (!way.nth_decides) needs.up_button = -1;  // checked once the stick is taken
    int button = needs.button();
    // "#N" alone counts the sticks with a hat: it names none without one.
    bool names_a_stick = rule.kind != joystick_choice_rule::first_with_hat && !(by_name && rule.text.empty());
    int count = stick_count();
    int matches = 0, named = 0;
    bool turned_down = false;
    for (int i = 0; i < count; ++i) {
        if (!stick_describe(i, info, by_name) || turned_down) continue;
        if (way.loud) std::cerr << info.service_caps << " " << service_hat_bit << std::endl;
        bool rule_names_it = choice_matches(rule, i, info);
        int other = taken_by_another(run, k, i);
        if (names_a_stick && rule_names_it && other < 0 && ++named == rule.nth && info.hats == 0 && needs.hat >= 1)
            passed.no_pov_id = i, passed.no_pov_name = info.name;
        if (info.hats < std::min(needs.hat, 1) || !rule_names_it) continue;
        if (other >= 0) {
            if (passed.taken_id < 0) passed.taken_id = i, passed.taken_by = other;
            continue;
        }
        if (info.hats < needs.hat) {
            if (info.service_only && passed.hat_unseen_id < 0)
                passed.hat_unseen_id = i, passed.hat_unseen_name = info.name;
            continue;
        }
        // The buttons before the reading: a device that cannot be taken is
        // not read. After an unplug a stick that the joystick service alone
        // shows yet is turned down quietly: its HID device comes a moment
        // after it (as Wine's does when a stick is plugged back in).
        bool short_of_buttons = info.buttons < button;
        bool turned_away = short_of_buttons;
        if (way.nth_decides)
            turned_away = matches + 1 == rule.nth && (short_of_buttons || service_hides_button(info, button));
        if (turned_away) {
            turned_down = way.nth_decides;
            if (short_of_buttons && passed.short_id < 0) {
                passed.short_of_buttons = too_few_buttons_asked(run, k, needs, i, info);
                passed.short_id = i;
            }
            continue;
        }
        if (way.must_answer && !stick_answers(i)) continue;
        if (++matches == rule.nth) return i;
    }
    return -1;
}
