#include "run/saved_switch.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "core/model.h"
#include "platform/platform_extras.h"
#include "platform/shown_text.h"
#include "profile/profile_set.h"
#include "run/press.h"
#include "run/profile_choice.h"
#include "run/reload.h"
#include "profile/stick_rules.h"

namespace {

// What the profiles ask of the whole run (run_settings_of): a change to it
// by a save waits for the next start, and is told once.
struct run_wide_settings {
    int poll = 0;
    std::string joystick;
};

run_wide_settings run_wide_of(const std::vector<loaded_profile>& profiles) {
    run_wide_settings settings;
    run_settings_of(profiles, settings.poll, settings.joystick);
    return settings;
}

// The joystick rules of every hat's stick and up button, `joystick` for
// a hat that names none.
std::vector<std::string> stick_rules_of(const std::vector<loaded_profile>& profiles, const std::string& joystick) {
    std::vector<std::string> rules;
    each_hat(profiles, [&](const hat_settings& hat, const loaded_profile&) {
        rules.push_back(joystick_rule_of(hat, joystick));
        rules.push_back(button_rule_of(hat, joystick));
    });
    return rules;
}

// The path of the profile in force; "" while none applies.
std::string applying_path_of(const run_state& run) {
    return run.applying_index >= 0 ? run.profiles[static_cast<std::size_t>(run.applying_index)].path : "";
}

// Whether the save changed the text of the profile at `path`, or removed it.
bool changed_or_removed(const saved_profiles& saved, const std::string& path) {
    const std::vector<std::string>& reloaded = saved.reloaded;
    const std::vector<std::string>& removed = saved.removed;
    return std::find(reloaded.begin(), reloaded.end(), path) != reloaded.end() ||
           std::find(removed.begin(), removed.end(), path) != removed.end();
}

// The index of the profile at `path` among `profiles`; -1 for none.
int index_of(const std::vector<loaded_profile>& profiles, const std::string& path) {
    int index = -1;
    for (std::size_t i = 0; i < profiles.size(); ++i)
        if (profiles[i].path == path) index = static_cast<int>(i);
    return index;
}

// "Reloaded profile PATH", "Added profile PATH", "Removed profile PATH".
void tell_saved_paths(const saved_profiles& saved) {
    for (const std::string& path : saved.reloaded) std::cout << "Reloaded profile " << shown_text(path) << std::endl;
    for (const std::string& path : saved.added) std::cout << "Added profile " << shown_text(path) << std::endl;
    for (const std::string& path : saved.removed) std::cout << "Removed profile " << shown_text(path) << std::endl;
}

// A joystick rule of the saved profiles that no followed stick has takes
// effect at the next start: what its hats, or only its up buttons, do
// until then. `joystick`: the rule of a hat that names none.
void tell_rule_waits(const run_state& run, const std::string& rule, const std::string& joystick) {
    // Its hats read the one stick (one hat where the run follows one
    // stick: assign_sticks), or nothing.
    bool inert = false, of_hats = false;
    each_hat(run.profiles, [&](const hat_settings& hat, const loaded_profile&) {
        bool of_hat = joystick_rule_of(hat, joystick) == rule;
        of_hats = of_hats || of_hat;
        inert = inert || (hat.stick < 0 && of_hat);
    });
    if (!of_hats) {
        // Only up buttons are on it.
        std::cerr << "button-joystick " << shown_text(rule)
                  << " takes effect at the next start; until then its up buttons read up" << std::endl;
        return;
    }
    const std::string& first_rule = run.sticks[0].rule.value;
    std::cerr << "joystick " << (rule.empty() ? "(the first with a hat)" : shown_text(rule))
              << " takes effect at the next start; until then "
              << (inert ? std::string("its hats send nothing")
                        : "it stays " + (first_rule.empty() ? std::string("the first with a hat")
                                                            : shown_text(first_rule)))
              << std::endl;
}

// Which profile applies after a save: the focused program's may be another
// one now. `applying_path`: the one in force before it ("" for none).
void apply_after_save(run_state& run, const std::string& applying_path) {
    start_following(run);
    if (run.following_focus) {
        // For the focus of the last switch. The focus is taken here only when
        // it is followed from this save on; one that changed since the last
        // switch is follow_focus's, next in the pass, which tells it.
        if (!run.focus_seen) note_focus(run, current_focus());
        int now = profile_for(run.profiles, run.last_focus);
        bool applying_left = !applying_path.empty() && run.applying_index < 0;
        if (now != run.applying_index || applying_left) apply_profile(run, now, run.last_focus, true);
    } else if (run.applying_index < 0) {
        apply_profile(run, 0, focus_info{}, false);
    }
}

}  // namespace

bool reload_if_due(run_state& run, bool sends_keys) { return switch_to_saved(run, read_saved_profiles(run), sends_keys); }

bool switch_to_saved(run_state& run, saved_profiles saved, bool sends_keys) {
    if (!saved.taken) return false;
    // What the profiles ask of the run, before this save and after it.
    const run_wide_settings before = run_wide_of(run.profiles);
    const run_wide_settings after = run_wide_of(saved.profiles);
    const std::vector<std::string> rules_before = stick_rules_of(run.profiles, before.joystick);
    const std::string applying_path = applying_path_of(run);
    // Key up for what the old tables held, as they sent it, before they go.
    if (changed_or_removed(saved, applying_path)) release_keys(run);
    run.profiles = std::move(saved.profiles);
    set_applying(run, index_of(run.profiles, applying_path));

    tell_saved_paths(saved);
    if (after.poll != run.poll_interval && after.poll != before.poll)
        std::cerr << "poll " << after.poll << " takes effect at the next start; until then it stays "
                  << run.poll_interval << std::endl;
    for (const std::string& rule : saved.unfollowed)
        if (std::find(rules_before.begin(), rules_before.end(), rule) == rules_before.end())
            tell_rule_waits(run, rule, after.joystick);

    if (sends_keys) apply_after_save(run, applying_path);
    return true;
}
