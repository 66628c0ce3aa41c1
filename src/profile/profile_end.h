// What the end of a profile decides, once its last line is read: each hat
// finished (the checks only its last line can make, its centre tap), the
// sections' joystick from the lines above them, no two hats on one hat,
// and the note of a profile whose hats hold no key. Pure: a refusal hands
// back its message and the line it names.
#pragma once
#include <string>
#include <vector>

#include "core/model.h"
#include "profile/hints.h"

// Where each hat of a profile begins, and its last "hat" line, for the
// messages that the end of the profile gives.
struct hat_lines {
    int start = 0;     // the section's line; 0 for the first hat
    int hat_line = 0;  // the last "hat" or "hat buttons" line
    int button_joystick_line = 0;  // the last "button-joystick" line
    int line() const { return hat_line ? hat_line : start; }
};

// The message of a profile of more hats than max_profile_hats.
std::string too_many_sections();

// The end of a profile: each hat finished, the sections' joystick from the
// lines above them, and no two hats on one hat. `first_is_hat`: the lines
// above the first section hold a line of a hat; `lines`, each hat's, the
// first hat's first. false with the message and its line.
bool finish_profile(profile_settings& out, bool first_is_hat, const std::vector<hat_lines>& lines,
                    std::string& error, int& error_line);

// The profile's note when none of its hats holds a key: it sends nothing.
void note_no_key(const profile_settings& out, reading_notes& notes);
