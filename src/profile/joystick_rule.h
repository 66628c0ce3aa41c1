// Which joystick to use: the profile's "joystick" value, parsed once, and
// the test of a device against it.
#pragma once
#include <string>

#include "core/followed_stick.h"
#include "platform/stick.h"

// Parses a "joystick" value: an id 0 to 15, VVVV:PPPP (hex), a /dev/input
// path, or a part of the name, each optionally followed by #N. An empty
// value means the first device with a hat. false when the value cannot be
// one (a #N that is not 1 to 99).
bool parse_joystick_choice(const std::string& value, joystick_choice_rule& rule);

// Whether stick `id`, described by `info`, is one the rule names, whether
// or not it has a hat. A rule by name needs the description with its other
// name.
bool choice_matches(const joystick_choice_rule& rule, int id, const stick_info& info);

// `stick` is chosen by the "joystick" value `value` (one the profile reader
// accepted): its text, which messages quote, and its rule, parsed here once
// for every search.
void set_stick_rule(followed_stick& stick, const std::string& value);
