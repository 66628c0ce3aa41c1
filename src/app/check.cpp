#include "app/check.h"

#include <iostream>
#include <utility>

#include "platform/shown_text.h"
#include "platform/stick.h"
#include "profile/profile_set.h"
#include "run/discovery.h"
#include "run/stick_lacks.h"
#include "run/stick_messages.h"
#include "run/stick_search.h"

namespace {

// Whom the profile applies to: its programs, or the programs no other
// profile takes.
std::string applies_to(const profile_settings& p, bool several) {
    if (p.programs.empty()) return several ? "every other program" : "every program";
    std::string names;
    for (const std::string& program : p.programs) names += (names.empty() ? "" : ", ") + program;
    return names;
}

// Where the line finds what a hat asks: " of joystick 1 Stick", or " not
// checked: " and why.
std::string found_on(const stick_to_use& stick) {
    if (stick.id >= 0) return " of joystick " + std::to_string(stick.id) + " " + stick.info.name;
    return " not checked: " + stick.why_not;
}

// What the profile asks of a stick, as the line names it: "hat 2, up
// button 3", "hat buttons 5 6 7 8"; an up button on another stick after
// the hat's stick, with its own.
std::string needs(const hat_settings& p, const stick_to_use* sticks) {
    std::string text = "hat ";
    if (p.hat > 0) {
        text += std::to_string(p.hat);
    } else {
        text += "buttons";
        for (int button : p.hat_buttons) text += " " + std::to_string(button);
    }
    std::string up_button = p.button_no > 0 ? ", up button " + std::to_string(p.button_no) : "";
    if (!button_on_another_stick(p)) return text + up_button + found_on(sticks[p.stick]);
    return text + found_on(sticks[p.stick]) + up_button + found_on(sticks[p.button_stick]);
}

// The stick a start would choose for followed stick `k`, quietly: its id
// and description; -1 when none is plugged in. A stick the rule names at
// which a start would stop (its hats past the first the joystick service
// alone cannot show, or it has too few buttons for a hat of buttons) is
// the one, so that hat_lacks says so of each profile that asks for what
// it lacks.
int stick_to_check(const run_state& run, int k, stick_info& info) {
    passed_over_sticks passed;
    int id = search_sticks(run, k, quiet_choice, info, passed);
    int stopped_at = passed.hat_unseen_id >= 0 ? passed.hat_unseen_id : passed.short_id;
    if (id >= 0 || stopped_at < 0) return id;
    bool by_name = run.sticks[k].rule.kind == joystick_choice_rule::by_name;
    return stick_describe(stopped_at, info, by_name) ? stopped_at : -1;
}

}  // namespace

profile_check check_profile(const loaded_profile& profile, bool several, const stick_to_use* sticks) {
    const profile_settings& p = profile.settings;
    profile_check check;
    for (const hat_settings& hat : hats_of(p)) {
        const stick_to_use& stick = sticks[hat.stick];
        const stick_to_use& button_stick = sticks[hat.button_stick];
        std::string lacks = hat_lacks(hat, {stick.id, &stick.info}, {button_stick.id, &button_stick.info});
        if (!lacks.empty()) {
            check.line = profile.path + ": " + lacks;
            return check;
        }
    }
    check.good = true;
    check.line = profile.path + ": good, for " + applies_to(p, several);
    for (const profile_note& note : profile.notes)
        check.notes.push_back(profile.path + (note.line ? ":" + std::to_string(note.line) : "") + ": " + note.text);
    for (const hat_settings& hat : hats_of(p))
        check.line += "; " + (hat.name.empty() ? "" : hat_label(hat) + " ") + needs(hat, sticks);
    return check;
}

int check_profiles(run_state& run, const command_line& command) {
    profile_set_reading set = read_profile_set(command.profiles, true);
    if (set.profiles.empty()) return 1;
    std::string error;
    if (!profiles_fit(set.profiles, error)) {
        std::cerr << shown_text(error) << std::endl;
        return 1;
    }
    bool all_good = set.all_read;
    // The run's joystick rules and hats, from the profiles that were read;
    // each rule's stick as a start would choose it, the named ones first.
    take_profile_set(run, std::move(set));
    stick_to_use sticks[max_sticks];
    choose_each_stick(run, [&](int k, bool) {
        sticks[k].id = stick_to_check(run, k, sticks[k].info);
        // Taken, so that the next rule passes over it as a start would.
        run.sticks[k].joyid = sticks[k].id;
        if (sticks[k].id < 0) sticks[k].why_not = no_stick_to_check(run, k);
        return true;
    });
    bool several = run.profiles.size() > 1;
    for (const loaded_profile& profile : run.profiles) {
        profile_check check = check_profile(profile, several, sticks);
        (check.good ? std::cout : std::cerr) << shown_text(check.line) << std::endl;
        for (const std::string& note : check.notes) std::cout << shown_text(note) << std::endl;
        all_good = all_good && check.good;
    }
    return all_good ? 0 : 1;
}
