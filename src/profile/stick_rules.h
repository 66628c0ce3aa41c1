// Which followed stick each hat of the profiles reads: the rule of a hat's
// stick and of its up button, and the index of the run's followed stick
// for each rule.
#pragma once
#include <string>
#include <vector>

#include "core/model.h"

// The joystick rule of the hats whose profile has no "joystick" line: the
// first profile's that has one above its first section, so that a profile
// without one follows the stick the others name; "" (the
// first with a hat) when none has.
std::string default_joystick(const std::vector<loaded_profile>& profiles);

// The rule of `hat`: its "joystick" line's, else `default_rule`.
std::string joystick_rule_of(const hat_settings& hat, const std::string& default_rule);

// The rule of `hat`'s up button: its "button-joystick" line's, else its
// hat's rule.
std::string button_rule_of(const hat_settings& hat, const std::string& default_rule);

// Gives each hat of `profiles` the index of the followed stick of its rule
// (hat_settings::stick), and of its up button's (button_stick), among sticks[0] to sticks[count - 1]. A rule that
// none of them has is added when `may_add` (start-up); else the rule goes
// into `unfollowed` (a saved profile: a new rule takes effect at the next
// start) and the hat reads stick 0 where the run follows one stick and the
// profile has one hat, and nothing (stick -1) otherwise.
// `count` is at least 1 after it.
void assign_sticks(std::vector<loaded_profile>& profiles, followed_stick* sticks, int& count, bool may_add,
                   std::vector<std::string>& unfollowed);
// The same for one profile, whose hats without a "joystick" line take
// `default_rule`.
void assign_sticks(profile_settings& p, const std::string& default_rule, followed_stick* sticks, int& count,
                   bool may_add, std::vector<std::string>& unfollowed);
