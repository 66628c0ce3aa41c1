/*
 * Reads the profiles, takes them into the run, picks one stick for all of them, and prints a line
 * for each profile. The set is taken before the stick is chosen, because the rule that chooses the
 * stick comes from the profiles. The exit status is 0 only when the whole set was read and each
 * check came out good.
 */
#include "check.h"

#include <iostream>
#include <utility>

#include "discovery.h"
#include "profile_set.h"

namespace {

// Whom the profile applies to: its programs, or the programs no other
// profile takes.
std::string applies_to(const profile_settings& p, bool several) {
    if (p.programs.empty()) return several ? "every other program" : "every program";
    std::string names;
    for (const std::string& program : p.programs) names += (names.empty() ? "" : ", ") + program;
    return names;
}

// What the profile asks of a stick, as the line names it: "hat 2, up
// button 3", "hat buttons 5 6 7 8".
std::string needs(const profile_settings& p) {
    std::string text = "hat ";
    if (p.hat > 0) {
        text += std::to_string(p.hat);
    } else {
        text += "buttons";
        for (int button : p.hat_buttons) text += " " + std::to_string(button);
    }
    if (p.button_no > 0) text += ", up button " + std::to_string(p.button_no);
    return text;
}

}  // namespace

profile_check check_profile(const loaded_profile& profile, bool several, int id, const stick_info& stick,
                            const std::string& why_not) {
    const profile_settings& p = profile.settings;
    profile_check check;
    // With no stick there is nothing to compare against, so the profile still counts as good and
    // its line says why the stick was not checked.
    if (id >= 0) {
        std::string lacks = stick_lacks(id, stick, p, true);
        if (!lacks.empty()) {
            check.line = profile.path + ": " + lacks;
            return check;
        }
    }
    check.good = true;
    check.line = profile.path + ": good, for " + applies_to(p, several) + "; " + needs(p);
    if (id >= 0)
        check.line += " of joystick " + std::to_string(id) + " " + stick.name;
    else
        check.line += " not checked: " + why_not;
    return check;
}

int check_profiles(const command_line& command) {
    profile_set_reading set = read_profile_set(command, true);
    if (set.profiles.empty()) return 1;
    std::string error;
    if (!profiles_fit(set.profiles, error)) {
        std::cerr << error << std::endl;
        return 1;
    }
    // Kept before the set is moved from below; after that the profiles are read from run.profiles.
    bool all_good = set.all_read;
    // The run's joystick rule and hat, from the profiles that were read.
    take_profile_set(std::move(set));
    stick_info stick;
    int id = stick_to_check(stick);
    std::string why_not = id < 0 ? no_stick_to_check() : "";
    bool several = run.profiles.size() > 1;
    for (const loaded_profile& profile : run.profiles) {
        profile_check check = check_profile(profile, several, id, stick, why_not);
        (check.good ? std::cout : std::cerr) << check.line << std::endl;
        // A bad profile does not end the loop: the later ones still get their lines, and one
        // failure is enough for exit status 1.
        all_good = all_good && check.good;
    }
    return all_good ? 0 : 1;
}
