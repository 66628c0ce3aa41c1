// A profile's lines, one at a time, into the profile: a "[NAME]" line
// begins a section, any other is a key and its value, which goes into the
// hat the lines fill or into the whole profile, with the notes of what the
// line passes over. The reader (profile.h) hands them the lines and makes
// the end's checks.
#pragma once
#include <string>
#include <vector>

#include "core/model.h"
#include "profile/hints.h"
#include "profile/profile_end.h"

// What the reader keeps from one line of a profile to the next, and where
// it puts what it reads.
struct profile_reader {
    profile_reader(profile_settings& into, std::string& message, reading_notes& reading)
        : out(into), error(message), notes(reading) {}
    profile_settings& out;
    std::string& error;   // the message of a refused line
    reading_notes& notes;
    std::string hint;     // the hint of a refused line, "" for none
    // Each hat's lines, the first hat's first; the hat the lines fill now.
    std::vector<hat_lines> lines = std::vector<hat_lines>(1);
    hat_settings* hat = &out;
    bool first_is_hat = false;  // the lines above the first section hold a line of a hat
    bool in_section() const { return hat != &out; }
};

// A "[NAME]" line, line `number`: the section `name` begins, and the lines
// after it fill its hat. false with the message in `r.error`.
bool take_section(profile_reader& r, const std::string& line, const std::string& name, int number);

// A line that is no section's, line `number`: a key and its value, and the
// notes of what the reader passes over in it. false with the message in
// `r.error` and its hint in `r.hint`.
bool take_entry(profile_reader& r, const std::string& line, int number);
