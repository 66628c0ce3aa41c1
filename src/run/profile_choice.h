// Which profile applies: the program that has the keyboard focus against
// the profiles' "program" lines, and the switch from one profile to another.
#pragma once
#include <string>
#include <vector>

#include "core/model.h"

// Whether a "program" value matches `name`: upper and lower case alike (as
// folded_name folds them), a "*" standing for any run of characters (none
// too).
bool program_matches(const std::string& pattern, const std::string& name);

// The index of the profile for `focus`: the first of `profiles` that has a
// "program" line matching one of its names; else the one without a
// "program" line; else -1, none.
int profile_for(const std::vector<loaded_profile>& profiles, const focus_info& focus);

// The line a switch writes on standard output: "Profile dcs.ini for
// DCS.exe", or "No profile for firefox.exe: no keys".
std::string switch_line(const loaded_profile* applying, const focus_info& focus);

// After start-up: when some profile has a "program" line, or "debug yes"
// (whose trace names the focused program), starts the platform's focus
// watch (saying once why programs cannot be told apart, when they cannot)
// and has every pass follow the focus. Without either, the first profile
// applies for the whole run and nothing here runs. Without a "program"
// line the focus chooses no profile, and only its changes after the start
// are traced.
void start_following(run_state& run);

// Makes profile `index` (-1: none) the applying one: releases every held key
// first when it is another one (key up only: no counter-tap, no Home tap).
// `announce`: one line on standard output for the change.
void apply_profile(run_state& run, int index, const focus_info& focus, bool announce);

// Takes `focus` as the one the profiles are chosen for from now on, and
// tells it: the debug line (with debug yes in any profile) and, once per
// program, the warning of one that runs above us.
void note_focus(run_state& run, const focus_info& focus);

// Once a pass, under the transition lock, before the hat is read: when the
// focus changed, the profile for it applies from this pass on.
void follow_focus(run_state& run);

// follow_focus, unless the stick rests (`stick_rests`) and the platform
// lets the focus wait (focus_check_may_wait): true when it asked. A pass
// that did not ask asks once its reading shows the stick moved, before any
// key.
bool follow_focus_unless_resting(run_state& run, bool stick_rests);
