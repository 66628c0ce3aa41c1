#include "profile/stick_rules.h"

#include <algorithm>

#include "profile/joystick_rule.h"

std::string default_joystick(const std::vector<loaded_profile>& profiles) {
    for (const loaded_profile& p : profiles)
        if (p.settings.joystick_set) return p.settings.joystick_choice;
    return "";
}

std::string joystick_rule_of(const hat_settings& hat, const std::string& default_rule) {
    return hat.joystick_set ? hat.joystick_choice : default_rule;
}

std::string button_rule_of(const hat_settings& hat, const std::string& default_rule) {
    return hat.button_joystick_set ? hat.button_joystick_choice : joystick_rule_of(hat, default_rule);
}

namespace {

// The followed stick of `rule` among sticks[0] to sticks[count - 1], added
// when `may_add` and there is room; else -1, with the rule in `unfollowed`.
int stick_of_rule(const std::string& rule, followed_stick* sticks, int& count, bool may_add,
                  std::vector<std::string>& unfollowed) {
    int k = 0;
    while (k < count && sticks[k].rule.value != rule) ++k;
    if (k < count) return k;
    if (may_add && count < max_sticks) {
        set_stick_rule(sticks[count], rule);
        return count++;
    }
    if (std::find(unfollowed.begin(), unfollowed.end(), rule) == unfollowed.end()) unfollowed.push_back(rule);
    return -1;
}

}  // namespace

void assign_sticks(profile_settings& p, const std::string& default_rule, followed_stick* sticks, int& count,
                   bool may_add, std::vector<std::string>& unfollowed) {
    for (hat_settings& hat : hats_of(p)) {
        int k = stick_of_rule(joystick_rule_of(hat, default_rule), sticks, count, may_add, unfollowed);
        // One stick and a profile of one hat: the hat reads that stick with
        // its new tables, whatever its rule. Else it sends nothing until the
        // next start rather than read another stick.
        if (k < 0 && count == 1 && hat_count(p) == 1) k = 0;
        hat.stick = k;
        // An up button on a stick the run does not follow reads up.
        hat.button_stick = hat.button_joystick_set
                               ? stick_of_rule(hat.button_joystick_choice, sticks, count, may_add, unfollowed)
                               : k;
    }
}

void assign_sticks(std::vector<loaded_profile>& profiles, followed_stick* sticks, int& count, bool may_add,
                   std::vector<std::string>& unfollowed) {
    std::string default_rule = default_joystick(profiles);
    for (loaded_profile& p : profiles) assign_sticks(p.settings, default_rule, sticks, count, may_add, unfollowed);
    if (count == 0) count = 1;
}
