// The switch to the profiles a save leaves (reload.h reads them): the keys
// of a profile that changed let go, the lines that tell what changed, the
// run-wide settings and joystick rules that wait for the next start, and
// which profile applies now.
#pragma once

#include "core/model.h"
#include "run/reload.h"

// Makes `saved` the run's profiles, under the transition lock: when the
// profile in force changed or left, its keys are released first, as at a
// switch; "Reloaded profile PATH" (and "Added", "Removed") on standard
// output. joystick and poll stay as they were at start. `sends_keys`: the
// profile that applies is chosen again (the focused program's may be
// another one now); --watch sends no key and chooses none. true when the
// profiles changed.
bool switch_to_saved(run_state& run, saved_profiles saved, bool sends_keys);

// Both in turn, for --watch, which holds no key and so takes no lock.
bool reload_if_due(run_state& run, bool sends_keys);
