// What the benchmarks share: a run set up as start-up leaves it.
#pragma once
#include <istream>
#include <string>

#include "core/model.h"
#include "profile/profile.h"

// The run of the benchmarks.
inline run_state run;

// Makes the profile in `in` the one profile of a fresh run, applying.
inline bool use_profile(std::istream& in) {
    run = run_state{};
    run.profiles.emplace_back();
    std::string error;
    if (!load_profile(in, run.profiles.front().settings, error)) return false;
    run.applying = &run.profiles.front().settings;
    return true;
}
