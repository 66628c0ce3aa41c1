// Choosing the joysticks: each of the run's followed sticks (run_state::
// sticks, by index k) by its rule among the sticks that have what every hat
// that reads it needs, at start (and for --watch) with the messages when
// none fits, and again after an unplug; the stick taken is followed from
// then on. The walk through the ids is stick_search's, the wording
// stick_messages'.
#pragma once
#include <string>

#include "core/model.h"
#include "platform/stick.h"

// The followed sticks in the order they are chosen: the rules that name
// their stick first, so that the first with a hat is one of the others;
// each in the order of the run. Returns how many, into `order`.
int choosing_order(const run_state& run, int (&order)[max_sticks]);

// Chooses the followed sticks in choosing_order, none chosen before:
// choose(k, first) chooses stick `k` (`first`: the first of them) and says
// whether it could. false at the first that it could not, after which no
// other is chosen.
template <typename Choose>
bool choose_each_stick(run_state& run, Choose choose) {
    for (int k = 0; k < run.followed_count; ++k) run.sticks[k].joyid = -1;
    int order[max_sticks];
    int count = choosing_order(run, order);
    for (int i = 0; i < count; ++i)
        if (!choose(order[i], i == 0)) return false;
    return true;
}

// Chooses each followed stick by its rule (by default the first that
// reports a hat; only sticks with its hats' hat count; a device serves one
// rule, and the rules that name a stick choose first) and checks the up
// buttons against its buttons. 1 on success (joyid set), else 0 after a
// message. With --wait (run_state::wait_at_start), when no joystick fits a
// rule it says so once and goes on with that stick lost, so that the loop
// looks for it as after an unplug.
int prepare_joystick(run_state& run);

// The joystick the profile's rule names among those with the profiles' hat,
// without the capability lines: its id and description, or -1 after the
// message that none fits (and what the stick the rule names lacks when it
// is there); -2 after the message that the stick the rule names may have
// that hat but the joystick service shows only its first, or has too few
// buttons for a hat of buttons.
int joystick_by_rule(const run_state& run, int k, stick_info& info);

// Followed stick `k` is `id` from now on, as `info` describes it.
// prepare_joystick and the search after an unplug call it for the stick
// they take.
void follow_stick(run_state& run, int k, int id, const stick_info& info);

// The joystick the rule names, quietly, among the devices that answer a
// reading (after an unplug): its id and description, or -1. A device the
// rule would take but that lacks an up button of the profiles is not taken;
// then `passed_over` says why without its line end ("" when nothing was
// passed over for its buttons).
int search_joystick(const run_state& run, int k, stick_info& info, std::string& passed_over);

// Takes the stick found for followed stick `k`: follows stick `id` from
// now on (follow_stick), its up buttons checked, and says so: "Found
// joystick ID NAME with N buttons and POV".
void take_found_stick(run_state& run, int k, int id, const stick_info& info);
